"""The package checker's prediction of the dialog against the dialog shown: the
one rule for the end-to-end scenarios and the preview."""


def predicted_platform(report):
    """The platform object of a SetupCheck --json report that the launcher uses
    on the system the checker ran on."""
    return report["platforms"][report["system"]["class"] - 1]


def prediction_differences(report, shown, selected, caption, host_lists_by_name=False):
    """What the dialog showed that the checker's report does not predict for the
    system it ran on (its class and its system language); [] when they agree.

    shown: the item codes in list order; selected: the code of the selected item,
    None for no selection; caption: the dialog's caption. The list is sorted by
    display name in the interface language, so the items are compared as a set
    with repeats, not in the checker's listing order.

    host_lists_by_name: the dialog ran on a medium whose own order the checker
    was told (a disc image under Wine), while Wine lists every folder by name as
    NTFS does: the dialog's caption is then the checker's NTFS caption."""
    platform = predicted_platform(report)
    differences = []
    predicted = [i["code"] for i in platform["items"]]
    if sorted(predicted) != sorted(shown):
        differences.append("checker predicts items %s, the launcher showed %s" % (sorted(predicted), sorted(shown)))
    # No item listed: the dialog template's own caption stays.
    predicted_caption = platform["captions"]["ntfs"] if host_lists_by_name else platform["caption"]
    expected_caption = predicted_caption if predicted_caption is not None else "Dialog"
    if expected_caption != caption:
        differences.append("checker predicts caption %r, the launcher showed %r" % (expected_caption, caption))
    language = report["system"]["language"]
    preselect = [p["selects"] for p in platform["preselection"] if p["system"] == language]
    if preselect != [selected]:
        differences.append("checker predicts preselection %s on a system of language %s, the launcher selected %s"
                           % (preselect, language, selected))
    return differences
