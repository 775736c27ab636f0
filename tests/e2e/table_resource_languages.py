"""The dialog in each resource language of Autorun/res/languages.tsv: under that
row's locale, Wine picks the language's resources, and the dialog shows the
labels, the name of English and the layout that the reference files of
tests/resources/ give the language (typed from the translations, apart from
the tables the build reads)."""
import os

from kit.preview.languages import resource_languages
from tests.lib.scenario_runner import language_folder as lang, package, scenario

REFERENCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
ENGLISH = 156


def reference_rows(name):
    """The tab-separated rows of a reference file, each quoted field without its quotes."""
    rows = []
    with open(os.path.join(REFERENCE, name), encoding="utf-8") as table:
        for line in table:
            if line.strip() and not line.startswith("#"):
                rows.append([f[1:-1] if len(f) >= 2 and f[0] == f[-1] == '"' else f
                             for f in line.rstrip("\n").split("\t")])
    return rows


LABELS = {int(langid): (layout, ok, cancel, prompt)
          for langid, layout, ok, cancel, prompt in reference_rows("language_labels.tsv")}
NAMES = {(int(langid), int(code)): name for langid, code, name in reference_rows("language_names.tsv")}


def language_scenario(langid, locale):
    # A language the reference lacks fails by name rather than being left out.
    missing = "<no row for %d in tests/resources/language_labels.tsv>" % langid
    layout, ok, cancel, prompt = LABELS.get(langid, ("wide", missing, missing, missing))
    return scenario("languages.%s" % locale.split(".")[0], "languages",
                    package(lang("WIN32", "English")),
                    env={"LC_ALL": locale}, answer="cancel",
                    caption="Model", items=[(NAMES.get((langid, ENGLISH), missing), ENGLISH)],
                    labels=(prompt, ok, cancel), layout=layout,
                    selected=ENGLISH, started=None)


SCENARIOS = [language_scenario(langid, locale) for langid, locale, _, _, _ in resource_languages()]
