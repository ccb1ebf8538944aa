#!/usr/bin/python3
"""The plot of a run in both modes. A drum (the water/methanol case): every panel has a legend,
the composition panels name the rigorous lines, the deviation panel is scaled by the accepted
limits with the limit at 1, and the local-model error has a panel of its own with its limit. A
column (given its stage count): the six panels, each with a legend; the profiles have one point
per stage (trays and reboiler) at each of the picked times, with the rigorous lines dashed; the
product panels name the components and the rigorous lines; the deviation panel is scaled by the
accepted limits with the limit at 1.

Usage: plot_test.py LPSIM CASE PLOT_SCRIPT WORK_DIR [COLUMN_STAGES]
"""
import importlib.util
import subprocess
import sys


def main():
    lpsim, case, script, work = sys.argv[1:5]
    stages = sys.argv[5] if len(sys.argv) > 5 else None
    subprocess.run([lpsim, "--quiet", "--no-plot", "--out", work, case], check=True, stdout=subprocess.DEVNULL)
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    spec = importlib.util.spec_from_file_location("plot", script)
    plot = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(plot)
    fig, axes = plot.figure(work, plt)
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    if stages:
        column_checks(fig, axes, stages, check)
        return report(failures)
    for name, ax in axes.items():
        # The duty panel's legend sits on its second axis, which shares the panel.
        legends = [a.get_legend() for a in fig.axes if a.get_position().bounds == ax.get_position().bounds]
        check(any(legends), "panel %s has no legend" % name)
    for name in ("x", "y"):
        labels = [t.get_text() for t in axes[name].get_legend().get_texts()]
        check(any("rigorous" in t for t in labels), "composition panel %s does not name the rigorous lines" % name)
        dashed = [l for l in axes[name].get_lines() if l.get_linestyle() == "--"]
        check(len(dashed) == 2, "composition panel %s: %d rigorous lines, expected one per component" % (name, len(dashed)))
        check(all(l.get_zorder() > 2 for l in dashed), "composition panel %s: rigorous lines under the local ones" % name)
    dev = axes["deviation"]
    check("limit" in dev.get_ylabel(), "the deviation panel is not scaled by the limits: " + dev.get_ylabel())
    check(any(list(l.get_ydata()) == [1.0, 1.0] for l in dev.get_lines()), "no limit line at 1 in the deviation panel")
    err = axes["model_error"]
    labels = [t.get_text() for t in err.get_legend().get_texts()]
    check(sum(1 for t in labels if "limit" not in t) == 5, "model-error panel: traces %s" % labels)
    check(any(list(l.get_ydata()) == [1e-4, 1e-4] for l in err.get_lines()), "no model-error limit line at 1e-4")
    return report(failures)


def report(failures):
    for f in failures:
        print("FAILED: " + f)
    return 1 if failures else 0


def column_checks(fig, axes, stages, check):
    check(set(axes) == {"T_profile", "V_profile", "distillate", "bottoms", "duty", "deviation"},
          "panels: %s" % sorted(axes))
    for name, ax in axes.items():
        legends = [a.get_legend() for a in fig.axes if a.get_position().bounds == ax.get_position().bounds]
        check(any(legends), "panel %s has no legend" % name)
    for name in ("T_profile", "V_profile"):
        lines = axes[name].get_lines()
        check(lines and all(len(l.get_xdata()) == int(stages) for l in lines),
              "profile %s: not one point per stage" % name)
        check(sum(1 for l in lines if l.get_linestyle() == "--") == len(lines) // 2,
              "profile %s: one rigorous line per local one expected" % name)
    for name in ("distillate", "bottoms"):
        labels = [t.get_text() for t in axes[name].get_legend().get_texts()]
        check("rigorous" in labels and "PROPANE" in labels, "product panel %s: legend %s" % (name, labels))
    dev = axes["deviation"]
    check("limit" in dev.get_ylabel(), "the deviation panel is not scaled by the limits: " + dev.get_ylabel())
    check(any(list(l.get_ydata()) == [1.0, 1.0] for l in dev.get_lines()), "no limit line at 1 in the deviation panel")


if __name__ == "__main__":
    sys.exit(main())
