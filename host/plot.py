#!/usr/bin/python3
"""Plots lpsim's trajectories: both modes side by side, their deviation scaled by the case's
accepted limits and the local models' error, for the first unit of the flowsheet that has a
temperature (columns are named "unit.quantity"); for a distillation column, its profiles over
the stages at a few times and its product compositions over time.

Usage: plot.py OUT_DIR   (reads local.csv, rigorous.csv, deviation.csv and limits.csv there;
                          writes trajectories.png)
"""
import csv
import os
import re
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


# Ten colours that stay apart, then again with other line styles: twenty components each with
# a colour and style of their own.
PALETTE = ["tab:blue", "tab:orange", "tab:green", "tab:red", "tab:purple", "tab:brown", "tab:pink", "tab:gray",
           "tab:olive", "tab:cyan"]
COMPONENT_LINESTYLES = ["-", "-.", ":"]
# The deviation panel's quantities, as the agreement check groups the columns, each in a colour
# of its own; the limit line is black dash-dots, which no quantity uses.
AGREEMENT = [("T_C", "temperature", "tab:blue", "C"), ("P_bar", "pressure", "tab:orange", "bar"),
             ("vapour_fraction", "phase fraction", "tab:green", ""), ("mole_fraction", "mole fraction", "tab:purple", "")]
LIMIT_STYLE = dict(color="black", lw=1.4, ls="-.", zorder=4)
# A quantity whose smallest positive value is below this fraction of its largest spans decades:
# a log axis shows its small values.
DECADES = 1e-2


def component_styles(n):
    """A colour and line style for each of n components (distinct up to 30)."""
    return [dict(color=PALETTE[i % len(PALETTE)], ls=COMPONENT_LINESTYLES[(i // len(PALETTE)) % len(COMPONENT_LINESTYLES)])
            for i in range(n)]


def spans_decades(series):
    """True when the values of these series (lists) reach over several decades."""
    positive = [v for values in series for v in values if v > 0.0]
    return bool(positive) and min(positive) < DECADES * max(positive)


def is_constant(series):
    """True when every value of every series is the same (a quantity the case holds fixed)."""
    values = [v for s in series for v in s]
    return not values or max(values) - min(values) <= 1e-9 * (1.0 + abs(max(values)))


def outside_legend(ax, handles=None, labels=None, **kw):
    """The legend to the right of the panel, off its data."""
    kw.setdefault("fontsize", 8)
    if handles is not None:
        kw["handles"] = handles
    if labels is not None:
        kw["labels"] = labels
    ax.legend(loc="upper left", bbox_to_anchor=(1.01, 1.0), borderaxespad=0.0, **kw)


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


def finish(ax, empty=None):
    """A panel's common end: a note when it has nothing to show, the grid."""
    if empty:
        ax.text(0.5, 0.5, empty, ha="center", transform=ax.transAxes)
    ax.grid(alpha=0.3)


def mode_panels(axes, runs, p):
    for name, key, label in (("T", "T_C", "temperature [°C]"), ("P", "P_bar", "pressure [bar]")):
        if name not in axes:
            continue
        ax = axes[name]
        for mode, d in runs.items():
            ax.plot(d["t_s"], d[p + key], label=mode, **STYLES[mode])
        ax.set_ylabel(label)
        outside_legend(ax)
        finish(ax)
    # Every phase's fraction of the holdup; with one phase fraction the lines are named by mode.
    ax = axes["vapour_fraction"]
    any_run = next(iter(runs.values()))
    keys = [k[len(p):] for k in any_run if k.startswith(p) and k.endswith("_fraction")]
    styles = component_styles(len(keys))
    for i, key in enumerate(keys):
        for mode, d in runs.items():
            name = mode if len(keys) == 1 else "%s %s" % (key[: -len("_fraction")].replace("_", " "), mode)
            ax.plot(d["t_s"], d[p + key], label=name, **trace_style(styles[i] if len(keys) > 1 else None, mode))
    ax.set_ylabel("vapour fraction of the holdup [-]" if len(keys) == 1 else "phase fractions of the holdup [-]")
    outside_legend(ax)
    finish(ax)


def trace_style(style, mode):
    """Local a broad line in the quantity's colour and style; rigorous thin dashes of the same
    colour over it, so that both show and neither hides the other's colour. Without a style of
    its own, the modes' colours."""
    if style is None:
        return dict(STYLES[mode])
    if mode == "local":
        return dict(color=style["color"], ls=style["ls"], lw=2.6, alpha=0.55, zorder=2)
    return dict(color=style["color"], ls="--", lw=1.0, zorder=3)


def phase_flow_panel(ax, runs, p):
    """Every outlet's flow, local and rigorous."""
    any_run = next(iter(runs.values()))
    keys = [k for k in any_run if k.startswith(p) and k.endswith("_kmol_per_h")]
    styles = component_styles(len(keys))
    for i, key in enumerate(keys):
        for mode, d in runs.items():
            ax.plot(d["t_s"], d[key], label="%s %s" % (key[len(p): -len("_kmol_per_h")], mode), **trace_style(styles[i], mode))
    ax.set_ylabel("outlet flows [kmol/h]")
    outside_legend(ax, fontsize=7)
    finish(ax)


def free_water_panel(ax, runs, p):
    for mode, d in runs.items():
        ax.plot(d["t_s"], d[p + "free_water_holdup_kmol"], label="free water held, " + mode, **STYLES[mode])
    ax.set_ylabel("free-water holdup [kmol]")
    ax.set_title("free water: it stands while the vapour is saturated with water", fontsize=10)
    outside_legend(ax)
    finish(ax)


def component_legend(ax, ids, styles, runs, Line2D):
    handles = [Line2D([], [], lw=2.6, alpha=0.55, label=cid, **styles[i]) for i, cid in enumerate(ids)]
    if "rigorous" in runs:
        handles.append(Line2D([], [], color="black", lw=1.0, ls="--", label="rigorous (thin dashes, same colour)"))
    outside_legend(ax, handles=handles, fontsize=7, ncol=1 if len(ids) <= 10 else 2)


def composition_panels(axes, runs, p, ids, plt, Line2D, liquids):
    styles = component_styles(len(ids))
    panels = [("y", "y_", "vapour mole fractions y [-]")]
    if liquids == ["x_"]:
        panels.append(("x", "x_", "liquid mole fractions x [-]"))
    else:
        panels += [("x", "x1_", "liquid 1 mole fractions x1 [-]"), ("x2", "x2_", "liquid 2 mole fractions x2 [-]")]
    for name, phase, label in panels:
        ax = axes[name]
        for i, cid in enumerate(ids):
            for mode, d in runs.items():
                ax.plot(d["t_s"], d[p + phase + cid], **trace_style(styles[i], mode))
        if spans_decades([d[p + phase + cid] for d in runs.values() for cid in ids]):
            ax.set_yscale("log")
        component_legend(ax, ids, styles, runs, Line2D)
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
    # Past the second axis's numbers.
    right.legend(handles=handles, fontsize=8, loc="upper left", bbox_to_anchor=(1.12, 1.0), borderaxespad=0.0)
    finish(ax)


def checked_groups(dev, checked, p):
    """limit key -> the deviation columns the agreement check compares against it: from
    checked.csv (every unit's), else from the column names of unit p."""
    if checked:
        groups = {}
        for column, key in checked.items():
            if column in dev:
                groups.setdefault(key, []).append(column)
        return groups
    fractions = [k for k in dev if k.startswith(p) and k.endswith("_fraction")]
    return {"T_C": [k for k in dev if k.startswith(p) and k.endswith("T_C")],
            "P_bar": [k for k in dev if k.startswith(p) and k.endswith("P_bar")],
            "vapour_fraction": fractions,
            "mole_fraction": [k for k in dev if k.startswith(p) and re.search(r"(^|\.)(x|x1|x2|y)_", k[len(p):])]}


def deviation_panel(ax, dev, limits, checked, p):
    """Every quantity the agreement check tests, each the largest over its columns, over its
    accepted limit: the limit is the line at 1."""
    if not dev:
        finish(ax, "one mode only: no deviation")
        return
    groups = checked_groups(dev, checked, p)
    scaled = all(limits.get(key) for key, _, _, _ in AGREEMENT)
    n = len(dev["t_s"])
    for key, name, colour, unit in AGREEMENT:
        columns = groups.get(key, [])
        if not columns:
            continue
        largest = [max(abs(dev[k][i]) for k in columns) for i in range(n)]
        at = max(range(n), key=lambda i: largest[i])
        where = max(columns, key=lambda k: abs(dev[k][at]))
        label = "%s\n  largest %.2g at %.0f s\n  %s" % (name, largest[at], dev["t_s"][at], where)
        if scaled:
            label = label.replace("\n", ", limit %g%s\n" % (limits[key], " " + unit if unit else ""), 1)
            largest = [max(v / limits[key], 1e-12) for v in largest]
        ax.plot(dev["t_s"], largest, color=colour, lw=1.6, label=label)
    if scaled:
        ax.axhline(1.0, label="accepted limit", **LIMIT_STYLE)
        ax.set_yscale("log")
        ax.set_ylabel("|local − rigorous| / accepted limit")
    else:
        ax.set_ylabel("local − rigorous (no limits.csv)")
    ax.set_title("local − rigorous, every quantity the agreement check tests", fontsize=10)
    outside_legend(ax, fontsize=7)
    finish(ax)


def model_error_panel(ax, local, limits):
    if not (local and "model_error_K" in local):
        finish(ax, "no local run: no model error")
        return
    traces = MODEL_ERRORS + [(k, n) for k, n in PHASE_MODEL_ERRORS
                             if any(v != 0.0 for v in local.get("model_error_" + k, []))]
    styles = component_styles(len(traces))
    for (key, name), style in zip(traces, styles):
        # The initial steady state is a fit from the guess, not a step: the trace starts at the first step.
        ax.plot(local["t_s"][1:], [max(v, 1e-16) for v in local["model_error_" + key][1:]], label=name, **style)
    if limits.get("model_error"):
        ax.axhline(limits["model_error"], label="limit (the step is solved again)", **LIMIT_STYLE)
    ax.set_yscale("log")
    ax.set_ylabel("largest local-model error of the step [-]")
    ax.set_title("local models against a fresh fit at each step's first solution", fontsize=10)
    outside_legend(ax)
    finish(ax)


def panel_grid(plt, rows, title, width=15.0, height=3.4):
    """A figure with the named panels in rows of two (None: no panel there). A panel with no
    panel below it in its column keeps its time-axis numbers and label; the others share them
    with the one below. The layout keeps the title and the legends off the panels."""
    fig = plt.figure(figsize=(width, height * len(rows) + 0.6), layout="constrained")
    grid = fig.subplots(len(rows), 2, squeeze=False)
    axes = {}
    for r, row in enumerate(rows):
        for c, name in enumerate(row):
            if name is None:
                grid[r][c].remove()
                continue
            axes[name] = grid[r][c]
    for r, row in enumerate(rows):
        for c, name in enumerate(row):
            if name is None:
                continue
            below = r + 1 < len(rows) and rows[r + 1][c] is not None
            axes[name].tick_params(labelbottom=not below)
            if not below:
                axes[name].set_xlabel("time [s]")
    time_axes = list(axes.values())
    for ax in time_axes[1:]:
        ax.sharex(time_axes[0])
    fig.suptitle(title)
    return fig, axes


def flowed(panels):
    """The panels in rows of two, in order."""
    panels = list(panels)
    if len(panels) % 2:
        panels.append(None)
    return [panels[i:i + 2] for i in range(0, len(panels), 2)]


def column_stages(run, p):
    """The stage prefixes of a column ("column.tray_01.", ..., "column.reboiler.") in order."""
    trays = sorted(k[: -len("T_C")] for k in run if k.startswith(p + "tray_") and k.endswith(".T_C"))
    return trays + [p + "reboiler."]


def column_figure(out, plt, runs, p, limits, checked):
    """A column's figure: temperature and vapour-flow profiles over the stages at a few times,
    distillate and bottoms compositions over time, duties and the trays without vapour, and the
    deviation of the modes scaled by the case's limits."""
    from matplotlib.lines import Line2D

    any_run = next(iter(runs.values()))
    stages = column_stages(any_run, p)
    number = list(range(1, len(stages) + 1))
    ids = [k[len(p + "distillate.x_"):] for k in any_run if k.startswith(p + "distillate.x_")]
    t = any_run["t_s"]
    # The start, the last point before the reboiler duty first changes, the point with the most
    # trays without vapour, and the end.
    duty = any_run[p + "reboiler_duty_kW"]
    first_change = next((i for i in range(1, len(t)) if duty[i] != duty[0]), len(t) - 1)
    single = any_run[p + "single_phase_trays"]
    worst = max(range(len(t)), key=lambda i: single[i])
    picks = sorted({0, max(0, first_change - 1), worst, len(t) - 1})
    fig = plt.figure(figsize=(15, 12.6), layout="constrained")
    grid = fig.subplots(3, 2)
    axes = {"T_profile": grid[0, 0], "V_profile": grid[0, 1], "distillate": grid[1, 0], "bottoms": grid[1, 1],
            "duty": grid[2, 0], "deviation": grid[2, 1]}
    pick_styles = component_styles(len(picks))
    for key, quantity, label, factor in (("T_profile", "T_C", "temperature [°C]", 1.0),
                                         ("V_profile", "vapour_kmol_per_s", "vapour flow up [kmol/h]", 3600.0)):
        ax = axes[key]
        for style, i in zip(pick_styles, picks):
            for mode, d in runs.items():
                ax.plot(number, [factor * d[s + quantity][i] for s in stages], **trace_style(style, mode))
        outside_legend(ax, [Line2D([], [], lw=2.6, alpha=0.55, **st) for st in pick_styles] +
                       [Line2D([], [], color="black", lw=1.0, ls="--")],
                       ["t = %.0f s" % t[i] for i in picks] + ["rigorous (thin dashes)"])
        ax.set_xlabel("stage (1 = top tray, last = reboiler)")
        ax.set_ylabel(label)
        ax.grid(alpha=0.3)
    styles = component_styles(len(ids))
    for key in ("distillate", "bottoms"):
        ax = axes[key]
        for i, cid in enumerate(ids):
            for mode, d in runs.items():
                ax.plot(d["t_s"], d[p + key + ".x_" + cid], **trace_style(styles[i], mode))
        if spans_decades([d[p + key + ".x_" + cid] for d in runs.values() for cid in ids]):
            ax.set_yscale("log")
        outside_legend(ax, [Line2D([], [], lw=2.6, alpha=0.55, **st) for st in styles] +
                       [Line2D([], [], color="black", lw=1.0, ls="--")], ids + ["rigorous"])
        ax.set_ylabel(key + " mole fractions [-]")
        ax.set_xlabel("time [s]")
        finish(ax)
    ax = axes["duty"]
    for mode, d in runs.items():
        ax.plot(d["t_s"], d[p + "reboiler_duty_kW"], label="reboiler duty, " + mode, **STYLES[mode])
        ax.plot(d["t_s"], d[p + "condenser_duty_kW"], label="condenser duty (removed), " + mode,
                color="tab:orange" if mode == "local" else "black", ls="-" if mode == "local" else ":")
    ax.set_ylabel("duty [kW]")
    twin = ax.twinx()
    twin.step(t, single, where="post", color="tab:red", label="trays without vapour")
    twin.set_ylabel("trays without vapour")
    lines = ax.get_legend_handles_labels()
    extra = twin.get_legend_handles_labels()
    ax.legend(lines[0] + extra[0], lines[1] + extra[1], fontsize=8, loc="upper left", bbox_to_anchor=(1.12, 1.0),
              borderaxespad=0.0)
    ax.set_xlabel("time [s]")
    finish(ax)
    deviation_panel(axes["deviation"], read(os.path.join(out, "deviation.csv")), limits, checked, p)
    axes["deviation"].set_xlabel("time [s]")
    fig.suptitle("lpsim: " + p[:-1] + ", local properties against rigorous properties")
    return fig, axes


def read_checked(path):
    """column -> the limit it is checked against, from the checked.csv lpsim writes."""
    if not os.path.exists(path):
        return {}
    with open(path, newline="") as f:
        return {r["column"]: r["limit"] for r in csv.DictReader(f)}


def figure(out, plt):
    """The figure of the run in out, and its panels by name; None when there is nothing to plot."""
    from matplotlib.lines import Line2D

    runs = {m: read(os.path.join(out, m + ".csv")) for m in ("local", "rigorous")}
    runs = {m: d for m, d in runs.items() if d}
    if not runs:
        print("no trajectories in " + out, file=sys.stderr)
        return None
    limits = read_limits(os.path.join(out, "limits.csv"))
    checked = read_checked(os.path.join(out, "checked.csv"))
    any_run = next(iter(runs.values()))
    columns = [k[: -len("tray_01.T_C")] for k in any_run if k.endswith(".tray_01.T_C")]
    if columns:
        return column_figure(out, plt, runs, columns[0], limits, checked)
    units = [k[: -len(".T_C")] for k in any_run if k.endswith(".T_C")]
    if not units:
        print("no unit with a temperature in " + out, file=sys.stderr)
        return None
    p = units[0] + "."
    ids = [k[len(p) + 2:] for k in any_run if k.startswith(p + "y_")]
    # One liquid (x_), or two (x1_, x2_); free water has a holdup of its own.
    liquids = ["x_"] if any(k.startswith(p + "x_") for k in any_run) else ["x1_", "x2_"]
    free_water = p + "free_water_holdup_kmol" in any_run

    # No panel for a quantity the case holds fixed (a decanter's controlled temperature).
    panels = [name for name, key in (("T", "T_C"), ("P", "P_bar")) if not is_constant([d[p + key] for d in runs.values()])]
    panels += ["vapour_fraction", "y", "x"]
    if liquids != ["x_"]:
        panels += ["x2", "phases"]
    elif free_water:
        panels += ["phases", "free_water"]
    panels += ["duty", "deviation", "model_error"]
    fig, axes = panel_grid(plt, flowed(panels), "lpsim: " + units[0] + ", local properties against rigorous properties")
    mode_panels(axes, runs, p)
    composition_panels(axes, runs, p, ids, plt, Line2D, liquids)
    if "phases" in axes:
        phase_flow_panel(axes["phases"], runs, p)
    if "free_water" in axes:
        free_water_panel(axes["free_water"], runs, p)
    duty_panel(axes["duty"], runs, p)
    deviation_panel(axes["deviation"], read(os.path.join(out, "deviation.csv")), limits, checked, p)
    model_error_panel(axes["model_error"], runs.get("local"), limits)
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
