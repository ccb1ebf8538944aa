#!/usr/bin/python3
"""Plots lpsim's trajectories: both modes side by side, their deviation scaled by the case's
accepted limits and the local models' error, for the first unit of the flowsheet that has a
temperature (columns are named "unit.quantity").

Usage: plot.py OUT_DIR   (reads local.csv, rigorous.csv, deviation.csv and limits.csv there;
                          writes trajectories.png)
"""
import csv
import os
import sys

MODEL_ERRORS = [("K", "K-values"), ("h_liquid", "liquid enthalpy (of cp T)"),
                ("h_vapour", "vapour enthalpy (of cp T)"), ("rho_liquid", "liquid density"),
                ("rho_vapour", "vapour density")]
# Of free water and of a second liquid: drawn only for a flowsheet that has them.
PHASE_MODEL_ERRORS = [("K_free_water", "free-water K-value"), ("h_free_water", "free-water enthalpy (of cp T)"),
                      ("rho_free_water", "free-water density"), ("K_liquid_liquid", "liquid-liquid K"),
                      ("h_liquid2", "liquid 2 enthalpy (of cp T)"), ("rho_liquid2", "liquid 2 density")]
# The rigorous line is drawn over the local one, dashed, so that both show where they meet.
STYLES = {"local": dict(color="tab:blue", lw=2.2, alpha=0.8, zorder=2),
          "rigorous": dict(color="black", lw=1.2, ls="--", zorder=3)}


def read(path):
    if not os.path.exists(path):
        return None
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f))
    return {k: [float(r[k]) for r in rows] for k in rows[0]} if rows else None


def read_limits(path):
    """quantity -> accepted limit, from the limits.csv that lpsim writes beside the trajectories."""
    if not os.path.exists(path):
        return {}
    with open(path, newline="") as f:
        return {r["quantity"]: float(r["limit"]) for r in csv.DictReader(f)}


def finish(ax, xlabel=False, empty=None):
    """A panel's common end: a note when it has nothing to show, the time axis, the grid."""
    if empty:
        ax.text(0.5, 0.5, empty, ha="center", transform=ax.transAxes)
    if xlabel:
        ax.set_xlabel("time [s]")
    ax.grid(alpha=0.3)


def mode_panels(axes, runs, p):
    for ax, key, label in ((axes["T"], "T_C", "temperature [°C]"), (axes["P"], "P_bar", "pressure [bar]")):
        for mode, d in runs.items():
            ax.plot(d["t_s"], d[p + key], label=mode, **STYLES[mode])
        ax.set_ylabel(label)
        ax.legend(fontsize=8)
        finish(ax)
    # Every phase's fraction of the holdup; with one phase fraction the lines are named by mode.
    ax = axes["vapour_fraction"]
    any_run = next(iter(runs.values()))
    keys = [k[len(p):] for k in any_run if k.startswith(p) and k.endswith("_fraction")]
    colours = ["tab:green", "tab:blue", "tab:orange", "tab:red"]
    for i, key in enumerate(keys):
        for mode, d in runs.items():
            name = mode if len(keys) == 1 else "%s %s" % (key[: -len("_fraction")].replace("_", " "), mode)
            style = dict(STYLES[mode])
            if len(keys) > 1 and mode == "local":
                style["color"] = colours[i % len(colours)]
            ax.plot(d["t_s"], d[p + key], label=name, **style)
    ax.set_ylabel("vapour fraction of the holdup [-]" if len(keys) == 1 else "phase fractions of the holdup [-]")
    ax.legend(fontsize=8 if len(keys) == 1 else 6, ncol=1 if len(keys) == 1 else 2)
    finish(ax)


def phase_flow_panel(ax, runs, p):
    """Every outlet's flow, local and rigorous."""
    any_run = next(iter(runs.values()))
    keys = [k for k in any_run if k.startswith(p) and k.endswith("_kmol_per_h")]
    colours = ["tab:blue", "tab:green", "tab:orange", "tab:red"]
    for i, key in enumerate(keys):
        for mode, d in runs.items():
            ax.plot(d["t_s"], d[key], color=colours[i % len(colours)], lw=2.2 if mode == "local" else 1.0,
                    ls="-" if mode == "local" else "--", label="%s %s" % (key[len(p): -len("_kmol_per_h")], mode))
    ax.set_ylabel("outlet flows [kmol/h]")
    ax.legend(fontsize=7, ncol=2)
    finish(ax, True)


def free_water_panel(ax, runs, p):
    for mode, d in runs.items():
        ax.plot(d["t_s"], d[p + "free_water_holdup_kmol"], label="free water held, " + mode, **STYLES[mode])
    ax.set_ylabel("free-water holdup [kmol]")
    ax.set_title("free water: it stands while the vapour is saturated with water", fontsize=10)
    ax.legend(fontsize=8)
    finish(ax, True)


def composition_panels(axes, runs, p, ids, plt, Line2D, liquids):
    # Local a broad line in the component's colour, rigorous black dashes over it.
    colours = plt.cm.viridis([0.85 * i / max(1, len(ids) - 1) for i in range(len(ids))])
    panels = [(axes["y"], "y_", "vapour mole fractions y [-]")]
    if liquids == ["x_"]:
        panels.append((axes["x"], "x_", "liquid mole fractions x [-]"))
    else:
        panels += [(axes["x"], "x1_", "liquid 1 mole fractions x1 [-]"), (axes["x2"], "x2_", "liquid 2 mole fractions x2 [-]")]
    for ax, phase, label in panels:
        for i, cid in enumerate(ids):
            for mode, d in runs.items():
                local = mode == "local"
                ax.plot(d["t_s"], d[p + phase + cid], color=colours[i] if local else "black",
                        lw=3.0 if local else 1.0, ls="-" if local else "--", zorder=STYLES[mode]["zorder"],
                        alpha=0.7 if local else 1.0)
        handles = [Line2D([], [], color=colours[i], lw=3.0, alpha=0.7, label=cid + " local")
                   for i, cid in enumerate(ids)] if "local" in runs else []
        if "rigorous" in runs:
            handles.append(Line2D([], [], color="black", lw=1.0, ls="--", label="rigorous (each component)"))
        ax.legend(handles=handles, fontsize=7, ncol=2)
        ax.set_ylabel(label)
        finish(ax)


def duty_panel(ax, runs, p):
    d = next(iter(runs.values()))
    handles = ax.plot(d["t_s"], d[p + "duty_kW"], color="tab:red", label="heat duty")
    ax.set_ylabel("heat duty [kW]", color="tab:red")
    right = ax.twinx()
    if "local" in runs:
        handles += right.step(runs["local"]["t_s"], runs["local"]["refreshes"], where="post", alpha=0.7,
                              color=STYLES["local"]["color"], label="local re-solves per step (refreshes, model error)")
    right.set_ylabel("re-solves per step")
    right.legend(handles=handles, fontsize=8, loc="center left")
    finish(ax)


def deviation_panel(ax, dev, limits, p):
    if not dev:
        finish(ax, True, "one mode only: no deviation")
        return
    # Every liquid's and the vapour's mole fractions; every phase's fraction of the holdup.
    dz = [max(abs(dev[k][i]) for k in dev if k.startswith((p + "x", p + "y_"))) for i in range(len(dev["t_s"]))]
    fractions = [k for k in dev if k.startswith(p) and k.endswith("_fraction")]
    dphase = [max(abs(dev[k][i]) for k in fractions) for i in range(len(dev["t_s"]))]
    traces = [("T", dev[p + "T_C"], "T_C", "tab:blue"), ("P", dev[p + "P_bar"], "P_bar", "tab:orange"),
              ("vapour fraction" if len(fractions) == 1 else "largest phase fraction", dphase, "vapour_fraction",
               "tab:green"),
              ("largest mole fraction", dz, "mole_fraction", "tab:purple")]
    if all(limits.get(key) for _, _, key, _ in traces):
        # Each quantity over its accepted limit: all share one axis, and the limit is the line at 1.
        for name, values, key, colour in traces:
            ax.plot(dev["t_s"], [max(abs(v) / limits[key], 1e-12) for v in values], color=colour,
                    label="%s (limit %g)" % (name, limits[key]))
        ax.axhline(1.0, color="red", lw=1.2, ls=":", label="accepted limit")
        ax.set_yscale("log")
        ax.set_ylabel("|local − rigorous| / accepted limit")
    else:
        for name, values, _, colour in traces:
            ax.plot(dev["t_s"], values, color=colour, label=name)
        ax.set_ylabel("local − rigorous (no limits.csv)")
    ax.set_title("deviation local − rigorous", fontsize=10)
    ax.legend(fontsize=8)
    finish(ax, True)


def model_error_panel(ax, local, limits):
    if not (local and "model_error_K" in local):
        finish(ax, True, "no local run: no model error")
        return
    traces = MODEL_ERRORS + [(k, n) for k, n in PHASE_MODEL_ERRORS
                             if any(v != 0.0 for v in local.get("model_error_" + k, []))]
    for key, name in traces:
        # The initial steady state is a fit from the guess, not a step: the trace starts at the first step.
        ax.plot(local["t_s"][1:], [max(v, 1e-16) for v in local["model_error_" + key][1:]], label=name)
    if limits.get("model_error"):
        ax.axhline(limits["model_error"], color="red", lw=1.2, ls=":", label="limit (the step is solved again)")
    ax.set_yscale("log")
    ax.set_ylabel("largest local-model error of the step [-]")
    ax.set_title("local models against a fresh fit at each step's solution", fontsize=10)
    ax.legend(fontsize=8)
    finish(ax, True)


def figure(out, plt):
    """The figure of the run in out, and its panels by name; None when there is nothing to plot."""
    from matplotlib.lines import Line2D

    runs = {m: read(os.path.join(out, m + ".csv")) for m in ("local", "rigorous")}
    runs = {m: d for m, d in runs.items() if d}
    if not runs:
        print("no trajectories in " + out, file=sys.stderr)
        return None
    any_run = next(iter(runs.values()))
    units = [k[: -len(".T_C")] for k in any_run if k.endswith(".T_C")]
    if not units:
        print("no unit with a temperature in " + out, file=sys.stderr)
        return None
    p = units[0] + "."
    ids = [k[len(p) + 2:] for k in any_run if k.startswith(p + "y_")]
    # One liquid (x_), or two (x1_, x2_); free water has a holdup of its own.
    liquids = ["x_"] if any(k.startswith(p + "x_") for k in any_run) else ["x1_", "x2_"]
    free_water = p + "free_water_holdup_kmol" in any_run
    limits = read_limits(os.path.join(out, "limits.csv"))

    names = [["T", "P"], ["vapour_fraction", "y"], ["x", "duty"], ["deviation", "model_error"]]
    if liquids != ["x_"]:
        names.append(["phases", "x2"])
    elif free_water:
        names.append(["phases", "free_water"])
    fig, grid = plt.subplots(len(names), 2, figsize=(13, 3.5 * len(names)), sharex=True)
    axes = {names[r][c]: grid[r, c] for r in range(len(names)) for c in range(2)}
    mode_panels(axes, runs, p)
    composition_panels(axes, runs, p, ids, plt, Line2D, liquids)
    if "phases" in axes:
        phase_flow_panel(axes["phases"], runs, p)
    if "free_water" in axes:
        free_water_panel(axes["free_water"], runs, p)
    duty_panel(axes["duty"], runs, p)
    deviation_panel(axes["deviation"], read(os.path.join(out, "deviation.csv")), limits, p)
    model_error_panel(axes["model_error"], runs.get("local"), limits)
    fig.suptitle("lpsim: " + units[0] + ", local properties against rigorous properties")
    fig.tight_layout()
    return fig, axes


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out = sys.argv[1]
    try:
        import matplotlib

        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("note: matplotlib is not available; no plot written (the CSV files are there)", file=sys.stderr)
        return 0
    made = figure(out, plt)
    if made is None:
        return 1
    made[0].savefig(os.path.join(out, "trajectories.png"), dpi=110)
    return 0


if __name__ == "__main__":
    sys.exit(main())
