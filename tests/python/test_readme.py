"""The examples are real: the README's sessions and the docstrings replay, the plot is drawn."""

import doctest
import importlib
import os
import pathlib
import re

import matplotlib.image
import numpy as np
import pytest

SOURCE = pathlib.Path(__file__).resolve().parents[2]


def python_section():
    text = (SOURCE / "README.md").read_text()
    return re.search(r"^## Python\n(.*?)^## ", text, re.S | re.M).group(1)


def blocks(language):
    return re.findall(rf"^```{language}\n(.*?)^```", python_section(), re.S | re.M)


def test_the_sessions_give_the_outputs_shown(monkeypatch):
    # One session across the blocks, from the source directory, as a reader
    # who types them in order would run it.
    monkeypatch.chdir(SOURCE)
    session = "\n".join(blocks("pycon"))
    test = doctest.DocTestParser().get_doctest(session, {}, "README.md", "README.md", 0)
    runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE)
    runner.run(test)
    assert runner.failures == 0 and runner.tries > 20


def test_the_plot_example_writes_its_image(monkeypatch, tmp_path):
    (plot_example,) = blocks("python")
    monkeypatch.chdir(tmp_path)
    (tmp_path / "doc").mkdir()
    exec(compile(plot_example, "README.md", "exec"), {})
    image_path = tmp_path / "doc" / "python-plot.png"
    assert image_path.stat().st_size > 10_000
    image = matplotlib.image.imread(image_path)
    # A drawing, not a blank canvas: many distinct colours, the shading's red among them.
    colours = np.unique(image[..., :3].reshape(-1, 3), axis=0)
    assert len(colours) > 50
    reddish = (image[..., 0] > 0.8) & (image[..., 1] < 0.8) & (image[..., 2] < 0.8)
    assert reddish.mean() > 0.005
    if os.environ.get("GCRCRIT_UPDATE_README_IMAGE"):
        (SOURCE / "doc" / "python-plot.png").write_bytes(image_path.read_bytes())


@pytest.mark.parametrize("module", ["gcrcrit", "gcrcrit._distribution", "gcrcrit._roy"])
def test_the_docstring_examples_run(module):
    # Each example with nothing around it, as a reader pastes it into a fresh
    # session: it imports what it uses.
    results = doctest.testmod(importlib.import_module(module), globs={},
                              optionflags=doctest.NORMALIZE_WHITESPACE)
    assert results.failed == 0 and results.attempted > 0
