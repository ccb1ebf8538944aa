#!/usr/bin/python3
"""The plot of a water/methanol run in both modes: every panel has a legend, the composition
panels name the rigorous lines, the deviation panel is scaled by the accepted limits with the limit
at 1, and the local-model error has a panel of its own with its limit.

Usage: plot_test.py LPSIM CASE PLOT_SCRIPT WORK_DIR
"""
import importlib.util
import subprocess
import sys


def main():
    lpsim, case, script, work = sys.argv[1:5]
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
    for f in failures:
        print("FAILED: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
