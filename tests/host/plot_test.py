#!/usr/bin/python3
"""The plot of a run in both modes. A drum (the water/methanol case): every panel has a legend,
the composition panels name the rigorous lines, the deviation panel is scaled by the accepted
limits with the limit at 1, and the local-model error has a panel of its own with its limit. A
column (given its stage count): the six panels, each with a legend; the profiles have one point
per stage (trays and reboiler) at each of the picked times, with the rigorous lines dashed; the
product panels name the components and the rigorous lines; the deviation panel is scaled by the
accepted limits with the limit at 1.

Every figure: the legends sit beside their panels, off the data; the title overlaps no panel;
a panel with nothing below it has its time-axis numbers; the deviation panel has a line for
every quantity the agreement check tests and a limit line in a colour and style no quantity
uses. The palette gives twenty components twenty colour-and-style pairs. A decanter
("two-liquids"): no panel for its controlled temperature, a log axis for the trace compositions
of liquid 2.

Usage: plot_test.py LPSIM CASE PLOT_SCRIPT WORK_DIR [COLUMN_STAGES | two-liquids]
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

    figure_checks(plot, fig, axes, check)
    if stages == "two-liquids":
        check("T" not in axes, "a panel for the decanter's controlled temperature")
        check(axes["x2"].get_yscale() == "log", "liquid 2's trace compositions on a linear axis")
        check(axes["P"].get_yscale() == "linear", "the pressure on a log axis")
        return report(failures)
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


def figure_checks(plot, fig, axes, check):
    styles = [(s["color"], s["ls"]) for s in plot.component_styles(20)]
    check(len(set(styles)) == 20, "the palette repeats a colour and style within 20 components")
    check(all(a[0] != b[0] for a, b in zip(styles, styles[1:])), "neighbouring components share a colour")
    fig.canvas.draw()
    renderer = fig.canvas.get_renderer()
    title = fig._suptitle.get_window_extent(renderer)
    bottom_of = {}
    for name, ax in axes.items():
        box = ax.get_window_extent(renderer)
        check(not title.overlaps(box), "the title overlaps panel %s" % name)
        column = round(box.x0)
        bottom_of[column] = min(bottom_of.get(column, box.y0), box.y0)
        for a in fig.axes:
            legend = a.get_legend()
            if legend and a.get_position().bounds == ax.get_position().bounds:
                check(legend.get_window_extent(renderer).x0 >= box.x1 - 1.0, "the legend of %s covers its data" % name)
    for name, ax in axes.items():
        box = ax.get_window_extent(renderer)
        if round(box.y0) == round(bottom_of[round(box.x0)]):
            numbers = [t for t in ax.get_xticklabels() if t.get_visible() and t.get_text()]
            check(bool(numbers), "panel %s has nothing below it and no axis numbers" % name)
    dev = axes["deviation"]
    labels = [t.get_text() for t in dev.get_legend().get_texts()]
    for quantity in ("temperature", "pressure", "phase fraction", "mole fraction"):
        check(any(t.startswith(quantity) for t in labels), "deviation panel without %s: %s" % (quantity, labels))
    limit = [l for l in dev.get_lines() if list(l.get_ydata()) == [1.0, 1.0]]
    others = [l for l in dev.get_lines() if l not in limit]
    check(limit and all((l.get_color(), l.get_linestyle()) != (limit[0].get_color(), limit[0].get_linestyle())
                        and l.get_color() != limit[0].get_color() for l in others),
          "the limit line shares a colour with a quantity")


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
