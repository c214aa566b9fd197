"""Roy's exact test from H and E, and for every term of a statsmodels MANOVA."""

import numpy as np
import pandas as pd
import pytest
from statsmodels.multivariate.manova import MANOVA

import gcrcrit
from conftest import DATA, reference_rows

IRIS_RESPONSES = "sepal_length + sepal_width + petal_length + petal_width"


def sums_of_squares(data, responses, group):
    """H and E of a one-way MANOVA, from the group means."""
    values = data[responses].to_numpy()
    centred = values - values.mean(axis=0)
    within = values - data.groupby(group)[responses].transform("mean").to_numpy()
    E = within.T @ within
    return centred.T @ centred - E, E


def iris_reference_p():
    rows = [row for row in reference_rows()
            if (row["question"], row["lower_tail"], row["log"], row["s"], row["n"],
                row["method"]) == ("p", False, False, 2, 71.0, "pfaffian_quadrature")]
    return rows[0]["argument"], rows[0]["value"]


@pytest.fixture(scope="module")
def iris():
    return pd.read_csv(DATA / "iris.csv")


def simulated_groups(groups, size, responses, shift, seed):
    rng = np.random.default_rng(seed)
    means = np.zeros((groups, responses))
    means[-1, 0] = shift
    data = pd.DataFrame(
        np.concatenate([rng.normal(mean, 1.0, (size, responses)) for mean in means]),
        columns=[f"y{i}" for i in range(1, responses + 1)])
    data["group"] = np.repeat([f"g{g}" for g in range(groups)], size)
    return data


def test_iris_species_matches_statsmodels_and_mpmath(iris):
    table = gcrcrit.roy_tests(MANOVA.from_formula(f"{IRIS_RESPONSES} ~ species", iris).mv_test())
    assert list(table.index) == ["Intercept", "species"]
    species = table.loc["species"]
    # p = 4 responses, q = 2, e = 147.
    assert (species["s"], species["m"], species["n"]) == (2, 0.5, 71.0)
    assert species["theta"] == pytest.approx(species["lambda"] / (1 + species["lambda"]), rel=1e-14)
    theta, p_value = iris_reference_p()
    assert species["theta"] == pytest.approx(theta, rel=1e-14)
    # The tail falls by a factor e per 1e-4 in theta here: 1e-14 in theta moves it 1e-9.
    assert species["pvalue"] == pytest.approx(p_value, rel=1e-9)
    assert species["pvalue"] > species["f_bound_pvalue"]

    H, E = sums_of_squares(iris, IRIS_RESPONSES.split(" + "), "species")
    direct = gcrcrit.roy_test(H, E, df_hypothesis=2, df_error=147)
    assert direct.theta == pytest.approx(species["theta"], rel=1e-12)
    assert direct.critical_value == species["critical_theta"] and direct.reject


def test_with_one_root_the_exact_p_is_statsmodels_f_p(iris):
    # With s = 1 the F statistic is exact: a custom hypothesis (versicolor
    # against virginica on the two sepal measurements: L of rank 1, M keeping
    # two responses) and the intercept must agree with scipy's F tail.
    fit = MANOVA.from_formula(f"{IRIS_RESPONSES} ~ species", iris)
    L = np.array([[0, 1, -1]])
    M = np.array([[1, 0], [0, 1], [0, 0], [0, 0]])
    custom = gcrcrit.roy_tests(fit.mv_test(hypotheses=[("sepals", L, M)])).loc["sepals"]
    assert (custom["s"], custom["m"], custom["n"]) == (1, 0.0, 72.0)  # p = 2, q = 1, e = 147
    intercept = gcrcrit.roy_tests(fit.mv_test()).loc["Intercept"]
    for row in (custom, intercept):
        assert row["pvalue"] == pytest.approx(row["f_bound_pvalue"], rel=1e-12)


@pytest.mark.parametrize("groups, size, responses, shift, seed", [
    (4, 10, 3, 0.0, 1),   # the hypothesis true: s = 3, m = -0.5, n = 16
    (4, 10, 3, 1.2, 2),   # one group shifted
    (3, 15, 5, 0.8, 3),   # s = 2 with more responses than groups: m = 1
])
def test_simulated_one_way_manova(groups, size, responses, shift, seed):
    data = simulated_groups(groups, size, responses, shift, seed)
    names = [f"y{i}" for i in range(1, responses + 1)]
    fit = MANOVA.from_formula(" + ".join(names) + " ~ group", data)
    row = gcrcrit.roy_tests(fit.mv_test(), alpha=0.01).loc["group"]
    q, e = groups - 1, groups * size - groups
    expected = gcrcrit.largest_root.from_design(responses, q, e)
    assert (row["s"], row["m"], row["n"]) == (expected.s, expected.m, expected.n)
    assert row["critical_theta"] == expected.isf(0.01)

    H, E = sums_of_squares(data, names, "group")
    direct = gcrcrit.roy_test(H, E, q, e, alpha=0.01)
    assert direct.theta == pytest.approx(row["theta"], rel=1e-12)
    assert direct.p_value == pytest.approx(row["pvalue"], rel=1e-9)
    assert direct.p_value == expected.sf(direct.theta)
    # statsmodels' F statistic is an upper bound: its p-value understates.
    assert row["pvalue"] > row["f_bound_pvalue"]


def test_a_two_way_manova_gets_each_terms_degrees_of_freedom():
    rng = np.random.default_rng(4)
    data = pd.DataFrame(rng.normal(size=(72, 3)), columns=["y1", "y2", "y3"])
    data["a"] = np.tile(["a1", "a2", "a3"], 24)
    data["b"] = np.repeat(["b1", "b2"], 36)
    table = gcrcrit.roy_tests(MANOVA.from_formula("y1 + y2 + y3 ~ a * b", data).mv_test())
    # 72 observations, 6 cells: e = 66 for every term; q = 2, 1 and 2.
    for term, q in [("a", 2), ("b", 1), ("a:b", 2)]:
        expected = gcrcrit.largest_root.from_design(3, q, 66)
        assert tuple(table.loc[term, ["s", "m", "n"]]) == (expected.s, expected.m, expected.n)


def test_roy_test_reports_the_statistic_and_its_distribution():
    H = np.diag([3.0, 1.0])
    E = np.diag([4.0, 8.0])
    result = gcrcrit.roy_test(H, E, df_hypothesis=3, df_error=20)
    # E^-1 H = diag(0.75, 0.125): lambda = 0.75, theta = 3/7.
    assert result.lambda_ == 0.75 and result.statistic == pytest.approx(3 / 7, rel=1e-15)
    assert (result.s, result.m, result.n) == (2, 0.0, 8.5)
    assert result.pvalue == result.distribution.sf(result.statistic)
    assert result.critical_value == result.distribution.isf(0.05)
    assert result.reject == (result.statistic > result.critical_value)
    # The names of earlier versions, theta and p_value, are the same values.
    assert (result.theta, result.p_value) == (result.statistic, result.pvalue)


@pytest.mark.parametrize("H, E, q, e, alpha, parameter", [
    (np.eye(2), np.eye(3), 2, 20, 0.05, "H and E"),
    (np.ones((2, 3)), np.eye(2), 2, 20, 0.05, "H"),
    (np.eye(2), [[1.0, 0.5], [0.0, 1.0]], 2, 20, 0.05, "E"),
    (np.eye(2), [[1.0, 2.0], [2.0, 1.0]], 2, 20, 0.05, "E"),
    (np.eye(2), [[1.0, np.nan], [np.nan, 1.0]], 2, 20, 0.05, "E"),
    (np.eye(2), np.eye(2), 0, 20, 0.05, "df_hypothesis"),
    (np.eye(2), np.eye(2), 1.5, 20, 0.05, "df_hypothesis"),
    (np.eye(3), np.eye(3), 2, 2, 0.05, "df_error"),
    (np.eye(2), np.eye(2), 2, 20, 1.0, "alpha"),
])
def test_roy_test_refuses_invalid_input_naming_it(H, E, q, e, alpha, parameter):
    with pytest.raises(ValueError, match=parameter):
        gcrcrit.roy_test(H, E, q, e, alpha)
