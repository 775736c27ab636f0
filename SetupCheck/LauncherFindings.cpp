// The findings about what users see before the dialog: the launcher's names
// and signature, which the elevation prompt shows, and the disc's AutoPlay.
#include "Findings.h"

#include <set>

#include "FindingRules.h"
#include "InstallerFile.h"

// FindIdentityProblems files its launcher findings under this name, and FindAutoPlayProblems
// compares the program and icon that autorun.inf names with it. The messages spell Setup.exe out
// themselves, so changing the constant does not change them.
static const WCHAR kLauncherName[] = L"Setup.exe";
// Names the file only in the findings that it is absent; where one was found, the findings use the
// name in `autoPlay.file`.
static const WCHAR kAutoPlayFile[] = L"autorun.inf";

// Takes the severity from the rule table, so callers choose only the id, place and words. The rule
// is dereferenced at once, so `id` must be one that FindingRuleFromId knows. A `platformClass` of
// 0 marks a finding tied to neither platform folder; GetPlatformFacts numbers WIN32 as 1 and WIN64
// as 2.
void AddRuleFinding(std::vector<Finding> *findings, const char *id, int platformClass, const std::wstring &folder,
                    const std::wstring &message)
{
    const FindingRule *rule = FindingRuleFromId(id);
    // The initialiser is positional, so it depends on the order of Finding's members.
    Finding finding = {rule->id, rule->severity, platformClass, folder, message};
    findings->push_back(finding);
}

static std::wstring Quoted(const std::wstring &text)
{
    return L"\"" + text + L"\"";
}

// Works in three steps: the launcher's signature, its names, then the installers measured against
// a signed launcher. The first two are independent, so an unsigned launcher with generic names
// gets both findings.
void FindIdentityProblems(const PackageFacts &facts, std::vector<Finding> *findings)
{
    // GetPackageFacts reads the launcher's identity only when Setup.exe exists; without it the
    // fields below describe no file.
    if (!facts.launcherExists)
        return;
    const ProgramIdentity &launcher = facts.launcher;
    // The three states share one rule id and differ only in the message, since users meet an
    // unknown publisher in each. SIGNATURE_SIGNED matches no branch and adds nothing.
    if (launcher.signature == SIGNATURE_NONE)
        AddRuleFinding(findings, "launcher-unsigned", 0, kLauncherName,
                       L"Setup.exe is not signed: the elevation prompt that opens before its dialog names the "
                       L"publisher as Unknown, and SmartScreen warns users who download the package; sign it "
                       L"(tools/sign.sh) after branding it.");
    else if (launcher.signature == SIGNATURE_BROKEN)
        AddRuleFinding(findings, "launcher-unsigned", 0, kLauncherName,
                       L"Setup.exe was changed after it was signed (by " + launcher.signer +
                           L"): its signature no longer matches the file, so Windows treats it as unsigned and the "
                           L"elevation prompt names an unknown publisher; sign it again after the last change "
                           L"(tools/sign.sh).");
    else if (launcher.signature == SIGNATURE_UNREADABLE)
        AddRuleFinding(findings, "launcher-unsigned", 0, kLauncherName,
                       L"Setup.exe holds a signature that Windows' calls cannot read, so users see an unknown "
                       L"publisher as for an unsigned program; sign it again (tools/sign.sh).");

    // These two flags only pick the words; HasGenericNames decides whether there is a finding. A
    // generic description beside a branded product gives "description" and the remark about the
    // elevation prompt, while a generic product alone gives "product name" without that remark.
    bool genericDescription = launcher.description == GetGenericLauncherName();
    bool genericProduct = launcher.product == GetGenericLauncherName();
    if (HasGenericNames(launcher.description.c_str(), launcher.product.c_str()))
        AddRuleFinding(findings, "launcher-generic-names", 0, kLauncherName,
                       L"Setup.exe still carries the generic " +
                           std::wstring(genericDescription && genericProduct ? L"description and product name"
                                        : genericDescription                 ? L"description"
                                                                             : L"product name") +
                           L" " + Quoted(GetGenericLauncherName()) + L": " +
                           (genericDescription ? L"the elevation prompt shows it as the program's name and "
                                               : L"") +
                           L"Explorer's properties show it, not your product; brand it with your own names "
                           L"(tools/brand.sh), then sign it.");

    // An unsigned installer is worth telling only as a contrast to a signed launcher. This leaves
    // the whole function, so a check that must run for unsigned launchers too belongs above it.
    if (launcher.signature != SIGNATURE_SIGNED)
        return;
    // Installer paths already reported. GetItemFacts builds the path from the item's language
    // code, not from the listed folder's name, so two folders with one code lead to the same
    // installer; it is reported once, under the folder listed first.
    std::set<std::wstring> reported;
    for (int side = 0; side < 2; side++) {
        const PlatformFacts &platform = facts.platforms[side];
        for (size_t i = 0; i < platform.items.size(); i++) {
            const ItemFacts &item = platform.items[i];
            // ItemStarts has to be part of this test: GetItemFacts stores SIGNATURE_NONE for an
            // installer that does not start without looking at the file, so it would otherwise be
            // called unsigned. ItemStarts also wants a path shorter than MAX_PATH (260), so 259
            // characters pass and 260 do not.
            if (!ItemStarts(item) || item.installerSignature == SIGNATURE_SIGNED || reported.count(item.installer))
                continue;
            reported.insert(item.installer);
            // The finding is filed under the folder as listed, while the message names the
            // installer's own path, which may lie in another folder.
            AddRuleFinding(findings, "installer-unsigned", platform.platformClass,
                           platform.folder + L"\\" + item.folder,
                           RelativePath(facts, item.installer) +
                               (item.installerSignature == SIGNATURE_BROKEN
                                    ? L" was changed after it was signed, so it counts as unsigned"
                                    : L" is not signed") +
                               L", while Setup.exe is signed (by " +
                               launcher.signer +
                               L"): it starts with the launcher's administrator rights and without a prompt of its "
                               L"own, so nothing on screen shows it, but its properties show no publisher; sign it "
                               L"too if every program you ship should carry your signature.");
        }
    }
}

void FindAutoPlayProblems(const PackageFacts &facts, std::vector<Finding> *findings)
{
    const AutoPlayFacts &autoPlay = facts.autoPlay;
    // An empty name stands for a package without autorun.inf. Only the disc and tree media get a
    // finding for that, each under its own id.
    if (autoPlay.file.empty()) {
        // A download is unpacked, not inserted: AutoPlay never reads it.
        if (facts.medium == PACKAGE_MEDIUM_DISC)
            AddRuleFinding(findings, "disc-autorun-missing", 0, kAutoPlayFile,
                           L"The disc holds no autorun.inf at its root: AutoPlay offers users nothing to run, so they "
                           L"must open the disc and find Setup.exe themselves; add one with [autorun], "
                           L"open=Setup.exe and icon=Setup.exe (see the guide).");
        else if (facts.medium == PACKAGE_MEDIUM_TREE)
            AddRuleFinding(findings, "autorun-missing", 0, kAutoPlayFile,
                           L"The package root holds no autorun.inf: pressed on a disc, it offers users nothing in "
                           L"AutoPlay, and they must open the disc and find Setup.exe themselves; for a disc, add "
                           L"one with [autorun], open=Setup.exe and icon=Setup.exe (see the guide).");
        // Without the file there is no program or icon to judge.
        return;
    }
    const std::wstring &file = autoPlay.file;
    // Shared opening of the two cases below that have a program to name. With program Start.exe
    // and open value Start.exe /x it reads: autorun.inf opens "Start.exe" (open=Start.exe /x).
    std::wstring opens = file + L" opens " + Quoted(autoPlay.program) + L" (open=" + autoPlay.open + L")";
    // A state without a case here adds no finding. Each `break` leaves only the switch, so the
    // icon is checked whatever the program's state.
    switch (autoPlay.programState) {
    // The byte-order mark is tested before the section, so that a file whose [autorun] line is
    // hidden by the mark is told the cause and not merely that it has no section.
    case AUTOPLAY_PROGRAM_NONE:
        AddRuleFinding(findings, "autorun-no-open", 0, file,
                       file + (autoPlay.markHidesSection
                                   ? L" starts with a UTF-8 byte-order mark, which Windows reads as part of the first "
                                     L"line, so it finds no [autorun] section there (save the file without the mark, "
                                     L"as ANSI or UTF-16 LE)"
                               : autoPlay.hasSection ? L" has no open= in its [autorun] section"
                                                     : L" has no [autorun] section") +
                           L": AutoPlay offers users nothing to run, so they must open the disc and find Setup.exe "
                           L"themselves; add [autorun] and open=Setup.exe.");
        break;
    case AUTOPLAY_PROGRAM_MISSING:
        // The root's own launcher missing is launcher-missing's finding, whatever names it.
        if (!facts.launcherExists && lstrcmpiW(autoPlay.program.c_str(), kLauncherName) == 0)
            break;
        // The exception above ignores case but wants the bare name: with no launcher,
        // open=SETUP.EXE adds nothing here, while a program given as bin\Setup.exe is still
        // reported.
        AddRuleFinding(findings, "autorun-open-missing", 0, file,
                       opens + L", which is not on the medium: AutoPlay's choice to run it starts nothing; make "
                               L"it open=Setup.exe.");
        break;
    case AUTOPLAY_PROGRAM_OTHER:
        AddRuleFinding(findings, "autorun-open-not-launcher", 0, file,
                       opens + L", not the root's Setup.exe: AutoPlay passes the launcher by, so users get no "
                               L"language list and no installer chosen for their Windows; make it open=Setup.exe.");
        break;
    }
    // An icon taken from an absent Setup.exe has the same cause as the missing launcher, so it
    // gets no second finding. Any other icon that does not resolve, such as a missing disc.ico, is
    // still reported.
    bool iconOfMissingLauncher = !facts.launcherExists && lstrcmpiW(autoPlay.iconFile.c_str(), kLauncherName) == 0;
    // Naming no icon at all is not a problem; only a name that yields none is.
    if (!autoPlay.icon.empty() && !autoPlay.iconResolves && !iconOfMissingLauncher)
        AddRuleFinding(findings, "autorun-icon-missing", 0, file,
                       file + L" names the icon " + Quoted(autoPlay.icon) +
                           L", from which Windows extracts no icon (no such file, no icon at index " +
                           std::to_wstring(autoPlay.iconIndex) +
                           L", or no icon file): AutoPlay and Explorer show the disc with the default icon; name an "
                           L".ico file on the disc or icon=Setup.exe.");
}
