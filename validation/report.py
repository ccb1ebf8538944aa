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


def if97_state(x):
    """The state a verification value belongs to, as a label."""
    region = {"1": "region 1", "2": "region 2", "4": "saturation", "B23": "B23"}.get(x["region"], x["region"])
    at = []
    if not math.isnan(num(x["T_K"])):
        at.append("%g K" % num(x["T_K"]))
    if not math.isnan(num(x["p_MPa"])):
        at.append("%g MPa" % num(x["p_MPa"]))
    return "%s, %s: %s" % (region, ", ".join(at), x["quantity"])


def if97_section(r, run):
    (rows,) = r.section("IAPWS-IF97 verification values", "if97.csv")
    s = run["if97"]
    r.add("The platform's free-water model against the release's computer-program verification values "
          "(%d values). The release prints them to 9 significant digits, so a deviation up to half a unit in the "
          "ninth digit is the table's rounding, not the platform's error. Largest relative deviation: %s; largest "
          "deviation in units of the table's rounding at its value: %s (1 or less: the platform agrees with every "
          "printed digit; the bars show this figure for every value, labelled by its state).\n" % (s["values"], fmt(s["largest_relative_deviation"], ".2e"),
                         fmt(s["largest_deviation_over_rounding"], ".2f")))
    r.add(table(["state", "unit", "reference", "platform", "relative deviation", "over the table's rounding"],
                [[if97_state(x), x["unit"], fmt(num(x["reference"]), ".9e"), fmt(num(x["computed"]), ".9e"),
                  fmt(num(x["relative_deviation"]), ".2e"), fmt(num(x["deviation_over_rounding"]), ".2f")]
                 for x in rows]))
    if r.plt:
        fig, ax = r.plt.subplots(figsize=(12, 5))
        dev = [num(x["deviation_over_rounding"]) for x in rows]
        ax.bar(range(len(dev)), dev, color="tab:blue")
        ax.axhline(1.0, color="tab:red", lw=1, label="the table's rounding (half a unit in the 9th digit)")
        categories(ax, range(len(dev)), [if97_state(x) for x in rows], "|deviation| / table rounding", rotation=90)
        ax.set_ylim(0, max(1.2, max(dev) * 1.1))
        ax.set_title("IAPWS-IF97: platform against the verification values, in units of the table's rounding")
        ax.legend(fontsize=8)
        r.figure(fig, "if97.png", "IF97 deviations in units of the table's rounding")


def saturation_section(r, run):
    points, curves = r.section("Pure-component vapour pressures: PENG-ROB and IDEAL", "saturation_points.csv",
                               "saturation_curves.csv")
    s = run["saturation"]
    r.add("Bubble points of the pure components by the platform's flash, against the reference vapour pressures "
          "the test suite uses (`platform/data/vapour_pressures.csv`). Each reference value is of one of two kinds, "
          "named in the table: *measured (compiled)*, a handbook's compiled measurement, or *reference equation*, a "
          "value of a reference equation of state (the normal boiling points of the component table and the NIST "
          "WebBook's fluid properties), which represents the measurements within their uncertainty but is not one. "
          "Largest relative deviation from the reference values: %s.\n"
          % ", ".join("%s %s" % (m, fmt(v, ".2%")) for m, v in s["largest_relative_deviation"].items()))
    by_point = {}
    for p in points:
        key = (p["id"], p["point"], p["T_K"], p["reference_Pa"], p["kind"], p["source"])
        by_point.setdefault(key, {})[p["method"]] = p
    methods = list(s["largest_relative_deviation"])
    header = ["component", "point", "T [K]", "reference [kPa]", "kind"]
    for m in methods:
        header += [m + " [kPa]", m + " / reference - 1"]
    rows = []
    for (cid, point, T, P, kind, source), by in by_point.items():
        row = [cid, point, fmt(num(T), "g"), fmt(num(P) / 1e3, ".4g"), kind]
        for m in methods:
            row += [fmt(num(by[m]["model_Pa"]) / 1e3, ".4g"), fmt(num(by[m]["relative_deviation"]), "+.2%")]
        rows.append(row + [source])
    r.add(table(header + ["source"], rows))
    r.add("PENG-ROB's kappa is the 1976 form, 0.37464 + 1.54226 w - 0.26992 w^2 (Peng and Robinson 1976), up to an "
          "acentric factor w of 0.491, and above it the 1978 form, 0.379642 + 1.48503 w - 0.164423 w^2 + 0.016666 w^3 "
          "(Robinson and Peng, GPA Research Report RR-28, 1978). Of the component table it applies to: %s. "
          "(`platform/data/SOURCES.md`, section 7.)\n"
          % ", ".join("%s (w = %s)" % (c["id"], fmt(c["omega"], ".4f")) for c in s["kappa_1978"]))
    if r.plt:
        fig, (ax, ax2, ax3) = r.plt.subplots(1, 3, figsize=(16, 4.8))
        colours = {}
        kind_marker = {"measured (compiled)": "o", "reference equation": "^"}
        for c in s["components"]:
            colours[c] = "C%d" % len(colours)
            for m, style in zip(methods, ("-", "--")):
                pts = [(num(x["T_K"]), num(x["P_Pa"]) / 1e3) for x in curves if x["id"] == c and x["method"] == m]
                if pts:
                    ax.plot(*zip(*pts), style, color=colours[c], label="%s %s" % (c, m))
            for kind, marker in kind_marker.items():
                ref = [(num(p["T_K"]), num(p["reference_Pa"]) / 1e3) for p in points
                       if p["id"] == c and p["method"] == methods[0] and p["kind"] == kind]
                if ref:
                    ax.plot(*zip(*ref), marker, color=colours[c], mfc="none")
        for kind, marker in kind_marker.items():
            ax.plot([], [], marker, color="gray", mfc="none", label="reference: " + kind)
        ax.set_yscale("log")
        ax.set_xlabel("T [K]")
        ax.set_ylabel("vapour pressure [kPa]")
        ax.set_title("the platform's curves and the reference values")
        ax.legend(fontsize=6, ncol=2)
        # Model over reference, at the reference points only (filled: IDEAL, open: PENG-ROB; the
        # marker tells the reference's kind).
        for c in s["components"]:
            for m in methods:
                for kind, marker in kind_marker.items():
                    at = [(num(p["T_K"]), 100 * num(p["relative_deviation"])) for p in points
                          if p["id"] == c and p["method"] == m and p["kind"] == kind]
                    if at:
                        ax2.plot(*zip(*at), marker, color=colours[c], mfc="none" if m == methods[0] else colours[c],
                                 label="%s %s" % (c, m) if kind == "reference equation" else None)
        ax2.axhline(0, color="k", lw=0.5)
        ax2.set_xlabel("T [K]")
        ax2.set_ylabel("model / reference - 1 [%]")
        ax2.set_title("model against the reference values")
        ax2.legend(fontsize=6, ncol=2)
        # Model over model: PENG-ROB against the IDEAL correlation (a fit to measured vapour pressures)
        # along the whole curve.
        for c in s["components"]:
            ideal = {x["T_K"]: num(x["P_Pa"]) for x in curves if x["id"] == c and x["method"] == "IDEAL"}
            ratio = [(num(x["T_K"]), 100 * (num(x["P_Pa"]) / ideal[x["T_K"]] - 1)) for x in curves
                     if x["id"] == c and x["method"] == "PENG-ROB" and x["T_K"] in ideal]
            if ratio:
                ax3.plot(*zip(*ratio), "-", color=colours[c], label=c)
        ax3.axhline(0, color="k", lw=0.5)
        ax3.set_xlabel("T [K]")
        ax3.set_ylabel("PENG-ROB / IDEAL - 1 [%]")
        ax3.set_title("model against model (PENG-ROB / IDEAL)")
        ax3.legend(fontsize=7)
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
    r.add("The P-x-y diagram runs from pure propane to x = %s, where the flash finds its last bubble point; PR's "
          "critical point at %s K (Gibbs's criteria, d ln f1/dx1 = d2 ln f1/dx1^2 = 0) is at x = %s and %s kPa, and "
          "past it the flash finds no bubble point, as there is none.\n"
          % (fmt(s["curve_last_x"], ".3f"), fmt(s["T_K"], ".2f"), fmt(s["critical_x"], ".4f"),
             fmt(s["critical_P_kPa"], ".0f")))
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
        ax.plot([s["critical_x"]], [s["critical_P_kPa"] / 1e3], "*", color="k", ms=10, label="PR critical point")
        ax.set_xlabel("methane mole fraction")
        ax.set_ylabel("P [MPa]")
        ax.set_xlim(0, 1)
        ax.set_title("methane + propane at %s K" % fmt(s["T_K"], ".1f"))
        ax.legend()
        r.figure(fig, "methane_propane_pxy.png", "methane + propane P-x-y")


def critical_region_section(r, run):
    (rows,) = r.section("Bubble curves up to the critical point (PENG-ROB)", "critical_region.csv")
    binaries = run["critical_region"]
    r.add("The platform's bubble-point flash on four binaries from the pure heavier component upward in steps of "
          "x1, each up to the last liquid with a bubble point, beside PR's critical point at that temperature by "
          "Gibbs's criteria (computed from the fugacities alone, independent of the flash). Past the critical "
          "composition there is no bubble point and the flash must refuse: the last column says whether it does "
          "0.01 past it.\n")
    r.add(table(["binary", "T [K]", "last x1 with a bubble point", "P there [kPa]", "critical x1", "critical P [kPa]",
                 "critical x1 - last x1", "refused 0.01 past"],
                [[b["binary"], fmt(b["T_K"], "g"), fmt(b["last_x1"], ".3f"), fmt(b["last_P_kPa"], ".0f"),
                  fmt(b["critical_x1"], ".4f"), fmt(b["critical_P_kPa"], ".0f"),
                  fmt(b["critical_x1"] - b["last_x1"], ".4f"), "yes" if b["refused_past_critical"] else "NO"]
                 for b in binaries]))
    if r.plt:
        fig, axes = r.plt.subplots(1, len(binaries), figsize=(4.2 * len(binaries), 4.2), squeeze=False)
        for ax, b in zip(axes[0], binaries):
            pts = [x for x in rows if x["binary"] == b["binary"]]
            P = [num(x["P_kPa"]) / 1e3 for x in pts]
            ax.plot([num(x["x1"]) for x in pts], P, "-", color="tab:blue", label="bubble curve (x1)")
            ax.plot([num(x["y1"]) for x in pts], P, "-", color="tab:red", label="incipient vapour (y1)")
            ax.plot([b["critical_x1"]], [b["critical_P_kPa"] / 1e3], "*", color="k", ms=10, label="critical point")
            ax.set_xlim(0, 1)
            ax.set_xlabel("x1, y1")
            ax.set_ylabel("P [MPa]")
            ax.set_title("%s at %s K" % (b["binary"], fmt(b["T_K"], "g")), fontsize=9)
            ax.legend(fontsize=7)
        r.figure(fig, "critical_region.png", "bubble curves to the critical point")


def liquid_liquid_section(r, run):
    rows, phases, over_T = r.section("Water + hydrocarbon liquid-liquid splits (PENG-ROB)", "liquid_liquid.csv",
                                     "liquid_liquid_phases.csv", "liquid_liquid_temperature.csv")
    r.add("The platform's liquid split of an equimolar feed at the measured temperature and atmospheric pressure. "
          "Each liquid is nearly pure:\n")
    r.add(table(["system", "T [K]", "P [Pa]", "split code", "water in the water-rich liquid",
                 "hydrocarbon in the hydrocarbon-rich liquid"],
                [[p["system"], p["T_K"], p["P_Pa"], fmt(num(p["split_code"]), ".0f"),
                  fmt(num(p["water_in_water_rich"]), ".6f"), fmt(num(p["hydrocarbon_in_hydrocarbon_rich"]), ".6f")]
                 for p in phases]))
    r.add("How the mutual solubilities are modelled. Plain Peng-Robinson with one kij per pair cannot give both: "
          "with water + hydrocarbon kij = 0.50 in every phase (the level of the sourced water-gas constants) it puts "
          "n-hexane and benzene in water many orders of magnitude below the measured solubilities (the ratios, from "
          "the platform before it had the treatment below, are recorded in `mixtures/README.md`). The platform therefore gives an aqueous liquid a kij "
          "of its own for these pairs, as Kabadi and Danner (1985) and Soreide and Whitson (1992) do for the aqueous "
          "phase (`pr_kij_aqueous.csv`), in one mixing rule for every phase: kij moves smoothly from its value in "
          "`pr_kij.csv` at a water mole fraction of 0.90 to the aqueous value at 0.99, and the fugacities carry that "
          "composition dependence. "
          "These kij are this project's fits: for water + n-hexane, kij(T) quadratic in T fitted to the Tsonopoulos "
          "and Wilson correlation of hexane in water from 273 to 473 K (kij 0.50 elsewhere, not fitted); for water + "
          "benzene, constants fitted at 298.15 K to the measured benzene in water (aqueous kij) and water in benzene "
          "(kij of the other phases, 0.2693). So the ratios below for hexane in water and for both benzene "
          "solubilities show that the fits hold, not a prediction; water in n-hexane, which no kij was fitted to, is a "
          "prediction, and so is everything for water + benzene away from 298.15 K (not checked: no data here).\n")
    r.add("The minor component's mole fraction in each liquid at 298.15 K, model beside measured "
          "(`mixtures/liquid_liquid_298K.csv`), with model / measured:\n")
    r.add(table(["system", "liquid", "solute", "model", "measured", "kind", "source", "model / measured"],
                [[x["system"], x["phase"], x["solute"], fmt(num(x["x_model"]), ".3e"), fmt(num(x["x_measured"]), ".3e"),
                  x["kind"], x["source"], fmt(num(x["model_over_measured"]), ".3f")] for x in rows]))
    summary = run["liquid_liquid"]["over_temperature"]
    r.add("Over temperature, against the published correlations of `mixtures/liquid_liquid_correlations.csv` "
          "(fitted by their authors to measurements), at 1 atm or twice the sum of the vapour pressures: %s.\n"
          % "; ".join("%s, %s liquid, %s to %s K: model / correlation %s to %s"
                      % (x["system"], x["phase"], fmt(x["T_from_K"], ".2f"), fmt(x["T_to_K"], ".2f"),
                         fmt(x["lowest_ratio"], ".2f"), fmt(x["highest_ratio"], ".2f")) for x in summary))
    if r.plt:
        fig, (ax, ax2) = r.plt.subplots(1, 2, figsize=(15, 5.2))
        labels = ["%s\n%s in the\n%s liquid\n(%s)" % (x["system"], x["solute"], x["phase"], x["kind"]) for x in rows]
        idx = range(len(rows))
        ax.bar([i - 0.2 for i in idx], [num(x["x_measured"]) for x in rows], 0.4, label="measured")
        ax.bar([i + 0.2 for i in idx], [num(x["x_model"]) for x in rows], 0.4, label="PENG-ROB")
        ax.set_yscale("log")
        categories(ax, list(idx), labels, "minor-component mole fraction")
        ax.set_title("at 298.15 K")
        ax.legend()
        for (system, phase), colour in zip(sorted({(x["system"], x["phase"]) for x in over_T}), ("C0", "C1", "C2", "C3")):
            pts = [x for x in over_T if x["system"] == system and x["phase"] == phase]
            T = [num(x["T_K"]) for x in pts]
            ax2.plot(T, [num(x["x_correlation"]) for x in pts], "-", color=colour,
                     label="%s, %s in the %s liquid: correlation" % (system, pts[0]["solute"], phase))
            ax2.plot(T, [num(x["x_model"]) for x in pts], "o", color=colour, mfc="none", label="PENG-ROB")
        ax2.set_yscale("log")
        ax2.set_xlabel("T [K]")
        ax2.set_ylabel("minor-component mole fraction")
        ax2.set_title("over temperature")
        ax2.legend(fontsize=7)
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
          "elements (formation enthalpies included), so their difference is given beside the relative error. Both "
          "sides are taken at the same kelvin temperature (the module's host degrees + 273.15 in single precision); "
          "the first row, the fit point itself, shows that a fresh fit reproduces the platform there to round-off.\n")
    r.add(table(["case", "components", "method", "T [C]", "P [bar]", "x", "y"],
                [[c["name"], ", ".join(c["components"]), c["method"], fmt(c["T_C"], "g"), fmt(c["P_bar"], ".4g"),
                  ", ".join(fmt(v, ".4f") for v in c["x"]), ", ".join(fmt(v, ".4f") for v in c["y"])] for c in cases]))
    at = {(x["case"], num(x["dT_K"]), num(x["dP_pct"]), x["property"]): x for x in rows}
    moves = [("fit point", 0.0, 0.0)] + [("dT %+g K" % t, t, 0.0) for t in dT if t != 0] + \
        [("dP %+g %%" % p, 0.0, p) for p in dP if p != 0]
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
    for section in (if97_section, saturation_section, methane_propane_section, critical_region_section,
                    liquid_liquid_section, local_models_section):
        section(r, run)
    r.write()
    print("report: %s (%d plots)" % (os.path.join(out, "report.md"), len(r.plots)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
