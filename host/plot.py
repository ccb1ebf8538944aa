#!/usr/bin/python3
"""Plots lpsim's trajectories: both modes side by side and their deviation, for the first unit of
the flowsheet that has a temperature (columns are named "unit.quantity").

Usage: plot.py OUT_DIR   (reads local.csv, rigorous.csv, deviation.csv there; writes trajectories.png)
"""
import csv
import os
import sys


def read(path):
    if not os.path.exists(path):
        return None
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f))
    return {k: [float(r[k]) for r in rows] for k in rows[0]} if rows else None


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

    runs = {m: read(os.path.join(out, m + ".csv")) for m in ("local", "rigorous")}
    runs = {m: d for m, d in runs.items() if d}
    if not runs:
        print("no trajectories in " + out, file=sys.stderr)
        return 1
    dev = read(os.path.join(out, "deviation.csv"))
    any_run = next(iter(runs.values()))
    units = [k[: -len(".T_C")] for k in any_run if k.endswith(".T_C")]
    if not units:
        print("no unit with a temperature in " + out, file=sys.stderr)
        return 1
    unit = units[0]
    p = unit + "."
    ids = [k[len(p) + 2:] for k in any_run if k.startswith(p + "x_")]

    fig, axes = plt.subplots(3, 2, figsize=(13, 11), sharex=True)
    styles = {"local": dict(color="tab:blue", lw=1.6), "rigorous": dict(color="black", lw=1.0, ls="--")}
    panels = [
        (axes[0, 0], "T_C", "temperature [°C]"),
        (axes[0, 1], "P_bar", "pressure [bar]"),
        (axes[1, 0], "vapour_fraction", "vapour fraction of the holdup [-]"),
    ]
    for ax, key, label in panels:
        for mode, d in runs.items():
            ax.plot(d["t_s"], d[p + key], label=mode, **styles[mode])
        ax.set_ylabel(label)
        ax.grid(alpha=0.3)
    axes[0, 0].legend()

    ax = axes[1, 1]
    colours = plt.cm.viridis([i / max(1, len(ids) - 1) for i in range(len(ids))])
    for i, cid in enumerate(ids):
        for mode, d in runs.items():
            st = styles[mode]
            ax.plot(d["t_s"], d[p + "y_" + cid], color=colours[i], lw=st["lw"], ls=st.get("ls", "-"),
                    label=cid if mode == "local" else None)
    ax.set_ylabel("vapour mole fractions y [-]")
    ax.legend(fontsize=7, ncol=2)
    ax.grid(alpha=0.3)

    ax = axes[2, 0]
    d = any_run
    ax.plot(d["t_s"], d[p + "duty_kW"], color="tab:red")
    ax.set_ylabel("heat duty [kW]", color="tab:red")
    ax2 = ax.twinx()
    for mode, dd in runs.items():
        ax2.step(dd["t_s"], dd["refreshes"], where="post", label=mode + " refreshes", alpha=0.7,
                 color=styles[mode]["color"])
    ax2.set_ylabel("data-set refreshes per step")
    ax.set_xlabel("time [s]")
    ax.grid(alpha=0.3)

    ax = axes[2, 1]
    if dev:
        ax.plot(dev["t_s"], dev[p + "T_C"], label="T [°C]")
        ax.plot(dev["t_s"], dev[p + "P_bar"], label="P [bar]")
        ax.plot(dev["t_s"], dev[p + "vapour_fraction"], label="vapour fraction")
        dz = [max(abs(dev[k][i]) for k in dev if k.startswith((p + "x_", p + "y_"))) for i in range(len(dev["t_s"]))]
        ax.plot(dev["t_s"], dz, label="max |Δ mole fraction|")
        ax.set_title("deviation local − rigorous", fontsize=10)
        ax.legend(fontsize=8)
    else:
        ax.text(0.5, 0.5, "one mode only: no deviation", ha="center", transform=ax.transAxes)
    ax.set_xlabel("time [s]")
    ax.grid(alpha=0.3)

    fig.suptitle("lpsim: " + unit + ", local properties against rigorous properties")
    fig.tight_layout()
    path = os.path.join(out, "trajectories.png")
    fig.savefig(path, dpi=110)
    return 0


if __name__ == "__main__":
    sys.exit(main())
