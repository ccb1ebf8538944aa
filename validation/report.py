#!/usr/bin/python3
"""Writes the validation report from what localprops_validate wrote.

Usage: report.py OUT_DIR   (reads run.json and the CSV files there; writes report.md and its PNG plots)

Every figure in the report is read from those files. Without matplotlib the report is written
with its tables only, and says so.
"""
import csv
import json
import math
import os
import sys

PROPERTIES = [
    ("K", "K-values (the component furthest off)"),
    ("HL", "liquid enthalpy"),
    ("HV", "vapour enthalpy"),
    ("rhoL", "liquid density"),
    ("rhoV", "vapour density"),
]


def read_csv(out, name):
    with open(os.path.join(out, name), newline="") as f:
        return list(csv.DictReader(f))


def num(text):
    return float(text) if text not in ("", None) else math.nan


def fmt(v, spec=".4g"):
    return "n/a" if v is None or (isinstance(v, float) and math.isnan(v)) else format(v, spec)


def table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(str(c) for c in r) + " |" for r in rows]
    return "\n".join(lines) + "\n"


def categories(ax, positions, labels, ylabel, **label_style):
    """A bar chart's axes: one labelled tick per bar group."""
    ax.set_xticks(list(positions))
    ax.set_xticklabels(labels, fontsize=7, **label_style)
    ax.set_ylabel(ylabel)


def load_pyplot():
    try:
        import matplotlib

        matplotlib.use("Agg")
        import matplotlib.pyplot as plt

        return plt
    except ImportError:
        return None


class Report:
    def __init__(self, out, plt):
        self.out, self.plt, self.parts, self.plots = out, plt, [], []

    def add(self, text):
        self.parts.append(text)

    def section(self, heading, *csv_names):
        """Starts a section; returns the rows of its CSV files."""
        self.add("## %s\n" % heading)
        return [read_csv(self.out, name) for name in csv_names]

    def figure(self, fig, name, caption):
        path = os.path.join(self.out, name)
        fig.tight_layout()
        fig.savefig(path, dpi=110)
        self.plt.close(fig)
        self.plots.append(name)
        self.add("![%s](%s)\n" % (caption, name))

    def write(self):
        with open(os.path.join(self.out, "report.md"), "w") as f:
            f.write("\n".join(self.parts))


def if97_section(r, run):
    (rows,) = r.section("IAPWS-IF97 verification values", "if97.csv")
    s = run["if97"]
    r.add("The platform's free-water model against the release's computer-program verification values "
          "(%d values; largest relative deviation %s).\n" % (s["values"], fmt(s["largest_relative_deviation"], ".2e")))
    r.add(table(["region", "T [K]", "p [MPa]", "quantity", "reference", "platform", "relative deviation"],
                [[x["region"], fmt(num(x["T_K"]), "g"), fmt(num(x["p_MPa"]), "g"), x["quantity"] + " [" + x["unit"] + "]",
                  fmt(num(x["reference"]), ".9e"), fmt(num(x["computed"]), ".9e"),
                  fmt(num(x["relative_deviation"]), ".2e")] for x in rows]))
    if r.plt:
        fig, ax = r.plt.subplots(figsize=(11, 4))
        dev = [max(abs(num(x["relative_deviation"])), 1e-17) for x in rows]
        labels = ["%s %s" % (x["region"], x["quantity"]) for x in rows]
        ax.bar(range(len(dev)), dev, color="tab:blue")
        ax.set_yscale("log")
        categories(ax, range(len(dev)), labels, "|relative deviation|", rotation=90)
        ax.set_title("IAPWS-IF97: platform against the verification values")
        r.figure(fig, "if97.png", "IF97 deviations")


def saturation_section(r, run):
    points, curves = r.section("Pure-component vapour pressures: PENG-ROB and IDEAL", "saturation_points.csv",
                               "saturation_curves.csv")
    s = run["saturation"]
    r.add("Bubble points of the pure components by the platform's flash, against the measured vapour pressures "
          "the test suite uses (`platform/data/vapour_pressures.csv`). Largest relative deviation: %s.\n"
          % ", ".join("%s %s" % (m, fmt(v, ".2%")) for m, v in s["largest_relative_deviation"].items()))
    by_point = {}
    for p in points:
        by_point.setdefault((p["id"], p["point"], p["T_K"], p["measured_Pa"], p["source"]), {})[p["method"]] = p
    methods = list(s["largest_relative_deviation"])
    header = ["component", "point", "T [K]", "measured [kPa]"]
    for m in methods:
        header += [m + " [kPa]", m + " deviation"]
    rows = []
    for (cid, point, T, P, source), by in by_point.items():
        row = [cid, point, fmt(num(T), "g"), fmt(num(P) / 1e3, ".4g")]
        for m in methods:
            row += [fmt(num(by[m]["model_Pa"]) / 1e3, ".4g"), fmt(num(by[m]["relative_deviation"]), "+.2%")]
        rows.append(row + [source])
    r.add(table(header + ["source"], rows))
    if r.plt:
        fig, (ax, ax2) = r.plt.subplots(1, 2, figsize=(12, 4.5))
        colours = {}
        for c in s["components"]:
            colours[c] = "C%d" % len(colours)
            for m, style in zip(methods, ("-", "--")):
                pts = [(num(x["T_K"]), num(x["P_Pa"]) / 1e3) for x in curves if x["id"] == c and x["method"] == m]
                if pts:
                    ax.plot(*zip(*pts), style, color=colours[c], label="%s %s" % (c, m))
            meas = [(num(p["T_K"]), num(p["measured_Pa"]) / 1e3) for p in points if p["id"] == c and p["method"] == methods[0]]
            ax.plot(*zip(*meas), "o", color=colours[c], mfc="none")
        ax.set_yscale("log")
        ax.set_xlabel("T [K]")
        ax.set_ylabel("vapour pressure [kPa]")
        ax.set_title("curves: platform; circles: measured")
        ax.legend(fontsize=7, ncol=2)
        # Over temperature: each method at the measured points, and PENG-ROB against the IDEAL
        # correlation (a fit to measured vapour pressures) along the whole curve.
        markers = dict(zip(methods, ("s", "o")))
        for c in s["components"]:
            for m in methods:
                at = [(num(p["T_K"]), 100 * num(p["relative_deviation"])) for p in points
                      if p["id"] == c and p["method"] == m]
                ax2.plot(*zip(*at), markers[m], color=colours[c], mfc="none" if m == methods[0] else colours[c])
            ideal = {x["T_K"]: num(x["P_Pa"]) for x in curves if x["id"] == c and x["method"] == "IDEAL"}
            ratio = [(num(x["T_K"]), 100 * (num(x["P_Pa"]) / ideal[x["T_K"]] - 1)) for x in curves
                     if x["id"] == c and x["method"] == "PENG-ROB" and x["T_K"] in ideal]
            if ratio:
                ax2.plot(*zip(*ratio), "-", color=colours[c], lw=0.8, label=c + ": PENG-ROB / IDEAL - 1")
        for m in methods:
            ax2.plot([], [], markers[m], color="gray", mfc="none" if m == methods[0] else "gray",
                     label=m + " / measured - 1")
        ax2.axhline(0, color="k", lw=0.5)
        ax2.set_xlabel("T [K]")
        ax2.set_ylabel("deviation [%]")
        ax2.legend(fontsize=7)
        r.figure(fig, "saturation.png", "vapour pressures")


def methane_propane_section(r, run):
    points, curve = r.section("Methane + propane bubble points (PENG-ROB)", "methane_propane_points.csv",
                              "methane_propane_pxy.csv")
    s = run["methane_propane"]
    r.add("Measured bubble points of `mixtures/vle_methane_propane.csv` (May et al. 2015) against the platform's "
          "bubble-point flash at each measured temperature and liquid. Largest deviation in pressure %s %%, in the "
          "vapour's methane fraction %s. The module's `pFlash2_par`, first called on each liquid with the pressure "
          "left unspecified, returns the platform's bubble pressure to %s (largest relative difference).\n"
          % (fmt(s["largest_P_deviation_pct"], "+.2f"), fmt(s["largest_y_deviation"], "+.4f"),
             fmt(s["largest_module_over_platform_deviation"], ".1e")))
    r.add(table(["T [K]", "x methane", "P measured [kPa]", "U(P) [kPa]", "P model [kPa]", "deviation [%]",
                 "y measured", "U(y)", "y model", "y deviation", "P pFlash2_par [kPa]"],
                [[p["T_K"], p["x_methane"], fmt(num(p["P_measured_kPa"]), ".0f"), fmt(num(p["U_P_kPa"]), ".0f"),
                  fmt(num(p["P_model_kPa"]), ".1f"), fmt(num(p["P_deviation_pct"]), "+.2f"), p["y_measured"],
                  p["U_y"], fmt(num(p["y_model"]), ".4f"), fmt(num(p["y_deviation"]), "+.4f"),
                  fmt(num(p["P_module_kPa"]), ".1f")] for p in points]))
    if r.plt:
        fig, ax = r.plt.subplots(figsize=(7, 5))
        x = [num(c["x_methane"]) for c in curve]
        P = [num(c["P_kPa"]) / 1e3 for c in curve]
        y = [num(c["y_methane"]) for c in curve]
        ax.plot(x, P, "-", color="tab:blue", label="PR bubble curve (x)")
        ax.plot(y, P, "-", color="tab:red", label="PR dew curve (y)")
        Pm = [num(p["P_measured_kPa"]) / 1e3 for p in points]
        UP = [num(p["U_P_kPa"]) / 1e3 for p in points]
        ax.errorbar([num(p["x_methane"]) for p in points], Pm, yerr=UP, fmt="o", color="tab:blue", mfc="none",
                    capsize=3, label="measured x")
        ax.errorbar([num(p["y_measured"]) for p in points], Pm, xerr=[num(p["U_y"]) for p in points], yerr=UP,
                    fmt="s", color="tab:red", mfc="none", capsize=3, label="measured y")
        ax.set_xlabel("methane mole fraction")
        ax.set_ylabel("P [MPa]")
        ax.set_xlim(0, 1)
        ax.set_title("methane + propane at %s K" % fmt(s["T_K"], ".1f"))
        ax.legend()
        r.figure(fig, "methane_propane_pxy.png", "methane + propane P-x-y")


def liquid_liquid_section(r, run):
    rows, phases = r.section("Water + hydrocarbon liquid-liquid splits (PENG-ROB)", "liquid_liquid.csv",
                             "liquid_liquid_phases.csv")
    r.add("The platform's liquid split of an equimolar feed at the measured temperature and atmospheric pressure. "
          "Each liquid is nearly pure:\n")
    r.add(table(["system", "T [K]", "P [Pa]", "split code", "water in the water-rich liquid",
                 "hydrocarbon in the hydrocarbon-rich liquid"],
                [[p["system"], p["T_K"], p["P_Pa"], fmt(num(p["split_code"]), ".0f"),
                  fmt(num(p["water_in_water_rich"]), ".6f"), fmt(num(p["hydrocarbon_in_hydrocarbon_rich"]), ".6f")]
                 for p in phases]))
    r.add("The minor component's mole fraction in each liquid, model beside measured (`mixtures/liquid_liquid_298K.csv`). "
          "A cubic equation with one kij per pair gets these at best to their order of magnitude; they are reported "
          "as the model gives them (the last column says how far off), and kij is not tuned to them.\n")
    r.add(table(["system", "liquid", "solute", "model", "measured", "kind", "source", "model / measured"],
                [[x["system"], x["phase"], x["solute"], fmt(num(x["x_model"]), ".3e"), fmt(num(x["x_measured"]), ".3e"),
                  x["kind"], x["source"], fmt(num(x["model_over_measured"]), ".2e")] for x in rows]))
    if r.plt:
        fig, ax = r.plt.subplots(figsize=(9, 4.5))
        labels = ["%s\n%s in %s\n%s" % (x["system"], x["solute"], x["phase"], x["kind"]) for x in rows]
        idx = range(len(rows))
        ax.bar([i - 0.2 for i in idx], [num(x["x_measured"]) for x in rows], 0.4, label="measured")
        ax.bar([i + 0.2 for i in idx], [num(x["x_model"]) for x in rows], 0.4, label="PENG-ROB")
        ax.set_yscale("log")
        categories(ax, list(idx), labels, "minor-component mole fraction")
        ax.legend()
        r.figure(fig, "liquid_liquid.png", "liquid-liquid solubilities")


def local_models_section(r, run):
    (rows,) = r.section("Local models away from the fit point", "error_map.csv")
    s = run["local_models"]
    cases = s["cases"]
    dT, dP = s["dT_K"], s["dP_pct"]
    r.add("A `pFlash2_par` data set is fitted at a bubble point (the liquid below, its incipient vapour, half of the "
          "holdup in each phase); its K-values, phase enthalpies and densities, evaluated through the module's "
          "evaluation procedures at the fit's compositions, are compared with the platform's rigorous values as the "
          "temperature moves by dT at the fit pressure and the pressure by dP at the fit temperature (tables), and "
          "over the grid of both (plots). Relative error = local / rigorous - 1. The enthalpies count from the "
          "elements (formation enthalpies included), so their difference is given beside the relative error.\n")
    r.add(table(["case", "components", "method", "T [C]", "P [bar]", "x", "y"],
                [[c["name"], ", ".join(c["components"]), c["method"], fmt(c["T_C"], "g"), fmt(c["P_bar"], ".4g"),
                  ", ".join(fmt(v, ".4f") for v in c["x"]), ", ".join(fmt(v, ".4f") for v in c["y"])] for c in cases]))
    at = {(x["case"], num(x["dT_K"]), num(x["dP_pct"]), x["property"]): x for x in rows}
    moves = [("dT %+g K" % t, t, 0.0) for t in dT if t != 0] + [("dP %+g %%" % p, 0.0, p) for p in dP if p != 0]
    for prop, title in PROPERTIES:
        r.add("### %s\n" % title)
        header = ["move"]
        for c in cases:
            header += [c["name"] + " relative error"]
            if prop != "rhoL" and prop != "rhoV":
                header += [c["name"] + (" component" if prop == "K" else " difference [kJ/kmol]")]
        body = []
        for label, t, p in moves:
            row = [label]
            for c in cases:
                x = at.get((c["name"], t, p, prop))
                row.append(fmt(num(x["relative_error"]), "+.2e") if x else "n/a")
                if prop == "K":
                    row.append(x["component"] if x else "")
                elif prop in ("HL", "HV"):
                    row.append(fmt(num(x["difference"]), "+.3g") if x else "n/a")
            body.append(row)
        r.add(table(header, body))
        if r.plt:
            from matplotlib.colors import LogNorm

            fig, axes = r.plt.subplots(1, len(cases), figsize=(5.5 * len(cases), 4.3), squeeze=False)
            for ax, c in zip(axes[0], cases):
                grid = [[abs(num(at[(c["name"], t, p, prop)]["relative_error"])) for t in dT] for p in dP]
                floor = 1e-12
                im = ax.imshow([[max(v, floor) for v in line] for line in grid], origin="lower", cmap="viridis",
                               norm=LogNorm(vmin=max(min(min(l) for l in grid), floor), vmax=max(max(l) for l in grid)),
                               aspect="auto")
                for i, line in enumerate(grid):
                    for j, v in enumerate(line):
                        ax.text(j, i, "%.0e" % v, ha="center", va="center", fontsize=6, color="w")
                ax.set_xticks(range(len(dT)))
                ax.set_xticklabels(["%+g" % t for t in dT])
                ax.set_yticks(range(len(dP)))
                ax.set_yticklabels(["%+g" % p for p in dP])
                ax.set_xlabel("dT [K]")
                ax.set_ylabel("dP [%]")
                ax.set_title("%s\nat %s C, %s bar" % (c["title"], fmt(c["T_C"], "g"), fmt(c["P_bar"], ".3g")), fontsize=9)
                fig.colorbar(im, ax=ax, label="|relative error|")
            fig.suptitle("local %s against rigorous" % title)
            r.figure(fig, "error_%s.png" % prop, "error map: " + title)


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out = sys.argv[1]
    with open(os.path.join(out, "run.json")) as f:
        run = json.load(f)
    plt = load_pyplot()
    r = Report(out, plt)
    r.add("# localprops validation report\n")
    r.add("Written by `tools/validate`%s from the run's files in this directory (module `%s`, reference data `%s`)."
          "\n" % (" in its quick form (few points per curve and grid)" if run["quick"] else "", run["module"],
                  run["data_dir"]))
    if not plt:
        r.add("**No plots**: matplotlib is not available (Debian's `python3-matplotlib`); the tables are complete.\n")
        print("note: matplotlib is not available; report.md is written without plots", file=sys.stderr)
    for section in (if97_section, saturation_section, methane_propane_section, liquid_liquid_section,
                    local_models_section):
        section(r, run)
    r.write()
    print("report: %s (%d plots)" % (os.path.join(out, "report.md"), len(r.plots)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
