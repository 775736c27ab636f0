// The findings about what users see before the dialog: the launcher's names
// and signature, which the elevation prompt shows, and the disc's AutoPlay.
#include "FindingFamilies.h"

#include <set>

#include "FindingText.h"
#include "InstallerFile.h"

// A finding about a file at the root, `file`, or about the root itself when
// `file` is empty; at the line `line` of the file, 0 for none.
static void AddRootFinding(FindingId id, const std::wstring &file, const std::wstring &message,
                           std::vector<Finding> *findings, unsigned line = 0)
{
    // The empty folder and PLATFORM_CLASS_NONE mark the finding as belonging to the root, not to
    // one platform's folder. AddRuleFinding takes no file or line, so both are filled in through
    // the reference it returns.
    Finding &finding = AddRuleFinding(id, PLATFORM_CLASS_NONE, L"", message, findings);
    finding.file = file;
    finding.line = line ? line : 1;
}

// Whether the root's Setup.exe is this launcher; false when it is not the launcher
// at all, which is the one finding about it then (its signature and names are another program's).
static bool FindLauncherBuild(const PackageFacts &facts, std::vector<Finding> *findings)
{
    const LauncherMarks &marks = facts.launcherMarks;
    // Two states return false and two pass without a finding; another build gets a finding and
    // still returns true. The caller stops on false, so the answer decides whether signature and
    // names are judged at all.
    switch (facts.launcherBuild) {
    case LAUNCHER_DAMAGED:
        // With cutShort the text gives both sizes, for example sections that end at byte 300000 in
        // a file of 200000 bytes; otherwise it blames the headers. The casts give std::to_wstring
        // one exact overload, whatever types the two fields have.
        AddRootFinding(FINDING_LAUNCHER_DAMAGED, kLauncherName,
                       (marks.cutShort ? L"Setup.exe is cut short: its sections end at byte " +
                                             std::to_wstring(static_cast<unsigned long long>(marks.sectionsEnd)) +
                                             L", but the file has " +
                                             std::to_wstring(static_cast<unsigned long long>(marks.fileSize)) +
                                             L" bytes (a copy or download that stopped early)"
                                       : std::wstring(L"Setup.exe is no program Windows starts (its headers are not "
                                                      L"a Windows program's, or are damaged)")) +
                           L": Windows refuses to start it, so users get an error and no language list; copy the "
                           L"launcher there again whole.", findings);
        // A file Windows cannot start shows no elevation prompt, so findings about its signature
        // or names would only distract from this one.
        return false;
    case LAUNCHER_OTHER_PROGRAM:
        AddRootFinding(FINDING_LAUNCHER_OTHER_PROGRAM, kLauncherName,
                       L"Setup.exe is another program, not the launcher: it has no language dialog or no language "
                       L"names of the launcher (an installer copied there, or another tool renamed); users who "
                       L"open it get that program and no language list, so nothing of the dialog is predicted; put "
                       L"the launcher there (branded with kit/brand.sh, then signed).", findings);
        return false;
    case LAUNCHER_OTHER_BUILD:
        // The version is there to tell users which release to look for; a launcher without one is
        // reported as "no version" instead of leaving a gap in the sentence.
        AddRootFinding(FINDING_LAUNCHER_OTHER_VERSION, kLauncherName,
                       L"Setup.exe is the launcher, but another build of it than the one beside this checker (its "
                       L"code or its dialog and texts differ; its version block says " +
                           (facts.launcher.version.empty() ? std::wstring(L"no version") : facts.launcher.version) +
                           L"): the report tells what this checker's version does; check with the checker of the "
                           L"release the launcher comes from, or ship this release's launcher.", findings);
        // True, unlike the two cases above: this is still a launcher, so its signature and names
        // are its own and worth judging.
        return true;
    case LAUNCHER_THIS_BUILD:
    // A build that could not be compared is treated like a matching one: no finding, and the later
    // checks go on.
    case LAUNCHER_BUILD_UNKNOWN:
        break;
    }
    return true;
}

// Goes from the file to its details: build, signature, generic names, then the installers it
// starts. The signature and name checks are independent, so a launcher that is unsigned and
// unbranded gets two findings; the installer check needs a launcher whose signature counts.
void FindIdentityProblems(const PackageFacts &facts, std::vector<Finding> *findings)
{
    // The order of the two tests matters: without a Setup.exe the second is not evaluated, so no
    // build finding is added about a file that is not there.
    if (!facts.launcherExists || !FindLauncherBuild(facts, findings))
        return;
    const ProgramIdentity &launcher = facts.launcher;
    // The chain adds at most one signature finding. Its seven branches share one id and differ in
    // cause and remedy; a state without a branch, such as SIGNATURE_SIGNED, adds nothing. The
    // texts for NONE and UNREADABLE name no signer, since there is none to quote.
    if (launcher.signature == SIGNATURE_NONE)
        AddRootFinding(FINDING_LAUNCHER_UNSIGNED, kLauncherName,
                       L"Setup.exe is not signed: the elevation prompt that opens before its dialog names the "
                       L"publisher as Unknown, and SmartScreen warns users who download the package; sign it "
                       L"(kit/sign.sh) after branding it.", findings);
    else if (launcher.signature == SIGNATURE_BROKEN)
        AddRootFinding(FINDING_LAUNCHER_UNSIGNED, kLauncherName,
                       L"Setup.exe was changed after it was signed (by " + launcher.signer +
                           L"): its signature no longer matches the file, so Windows treats it as unsigned and the "
                           L"elevation prompt names an unknown publisher; sign it again after the last change "
                           L"(kit/sign.sh).", findings);
    else if (launcher.signature == SIGNATURE_DATA_AFTER)
        AddRootFinding(FINDING_LAUNCHER_UNSIGNED, kLauncherName,
                       L"Setup.exe has bytes after its signature (by " + launcher.signer +
                           L"), appended after signing: Windows' digest covers them, so the signature no longer "
                           L"matches the file and the elevation prompt names an unknown publisher; remove what was "
                           L"appended, or sign it again after the last change (kit/sign.sh).", findings);
    else if (launcher.signature == SIGNATURE_TAMPERED)
        AddRootFinding(FINDING_LAUNCHER_UNSIGNED, kLauncherName,
                       L"Setup.exe's signature (by " + launcher.signer +
                           L") or the certificate it carries was changed: it no longer verifies, on any machine, so "
                           L"Windows treats the file as unsigned and the elevation prompt names an unknown "
                           L"publisher; sign it again (kit/sign.sh).", findings);
    else if (launcher.signature == SIGNATURE_EXPIRED)
        AddRootFinding(FINDING_LAUNCHER_UNSIGNED, kLauncherName,
                       L"Setup.exe is signed by " + launcher.signer + L" with a certificate that expired on " +
                           launcher.validTo +
                           L", and no time stamp shows it was signed while the certificate was valid: Windows no "
                           L"longer counts the signature, and the elevation prompt names an unknown publisher; sign "
                           L"it again with a valid certificate and a time-stamp server (kit/sign.sh ... "
                           L"TIMESTAMP_URL), so that the signature outlives the certificate.", findings);
    else if (launcher.signature == SIGNATURE_NOT_YET_VALID)
        AddRootFinding(FINDING_LAUNCHER_UNSIGNED, kLauncherName,
                       L"Setup.exe is signed by " + launcher.signer + L" with a certificate that is not valid before " +
                           launcher.validFrom +
                           L": until then Windows does not count the signature, and the elevation prompt names an "
                           L"unknown publisher (a wrong clock where it was signed, or a certificate issued for "
                           L"later); sign it with a certificate that is valid now (kit/sign.sh).", findings);
    else if (launcher.signature == SIGNATURE_UNREADABLE)
        AddRootFinding(FINDING_LAUNCHER_UNSIGNED, kLauncherName,
                       L"Setup.exe holds a signature that Windows' calls cannot read, so users see an unknown "
                       L"publisher as for an unsigned program; sign it again (kit/sign.sh).", findings);

    // These flags choose the wording, while HasGenericNames decides whether there is a finding.
    // The two must agree on what counts as generic: if neither flag were set, the text would fall
    // through to "product name".
    bool genericDescription = launcher.description == GetGenericLauncherName();
    bool genericProduct = launcher.product == GetGenericLauncherName();
    // The elevation prompt is mentioned when the description is generic, because that is the name
    // the prompt shows. With a generic product name alone, the text speaks of Explorer's
    // properties and nothing else.
    if (HasGenericNames(launcher.description.c_str(), launcher.product.c_str()))
        AddRootFinding(FINDING_LAUNCHER_GENERIC_NAMES, kLauncherName,
                       L"Setup.exe still carries the generic " +
                           std::wstring(genericDescription && genericProduct ? L"description and product name"
                                        : genericDescription                 ? L"description"
                                                                             : L"product name") +
                           L" " + Quoted(GetGenericLauncherName()) + L": " +
                           (genericDescription ? L"the elevation prompt shows it as the program's name and "
                                               : L"") +
                           L"Explorer's properties show it, not your product; brand it with your own names "
                           L"(kit/brand.sh), then sign it.", findings);

    // The finding below says "while Setup.exe is signed", which holds in this state alone. An
    // expired or broken launcher signature also ends here, and has had its own finding above.
    if (launcher.signature != SIGNATURE_SIGNED)
        return;
    // One cause, a launcher signed and installers not: one finding that lists them.
    std::set<std::wstring> reported;
    // names and places grow together, one entry each per installer: names becomes the list in the
    // message, places tells where each one was found.
    std::vector<std::wstring> names;
    std::vector<FindingPlace> places;
    // Collects the platform classes of the listed installers as bits, so that one platform can be
    // told from both at the end.
    int classes = 0;
    for (int side = 0; side < 2; side++) {
        const PlatformFacts &platform = facts.platforms[side];
        for (size_t i = 0; i < platform.items.size(); i++) {
            const ItemFacts &item = platform.items[i];
            // Skips items that do not start, installers with a good signature and installers
            // already listed. An installer that several items share is therefore listed once, with
            // the folder and class of the first item that names it.
            if (!ItemStarts(item) || item.installerSignature == SIGNATURE_SIGNED || reported.count(item.installer))
                continue;
            // The key is the path as the item holds it; the relative path made next is for
            // display.
            reported.insert(item.installer);
            std::wstring installer = RelativePath(facts, item.installer);
            // An unsigned installer gets no suffix, because the sentence already says "not
            // signed". The others do carry a signature, so the suffix explains why they are
            // listed: changed after signing, or, for example, expired.
            names.push_back(installer + (item.installerSignature == SIGNATURE_BROKEN ? L" (changed after signing)"
                                         : item.installerSignature == SIGNATURE_NONE ? L""
                                                                                     : L" (its signature does not count)"));
            FindingPlace place = {platform.folder + L"\\" + item.folder, installer, 1};
            places.push_back(place);
            classes |= platform.platformClass;
        }
    }
    // Besides avoiding an empty finding, this guards places[0] and begin() + 1 below, which need
    // at least one entry.
    if (places.empty())
        return;
    bool one = places.size() == 1;
    // Installers from both platforms set both bits, and the finding then belongs to no single
    // class. With one platform's bit alone, the cast turns it back into that platform's class. The
    // folder is that of the first place either way.
    Finding &finding = AddRuleFinding(FINDING_INSTALLER_UNSIGNED, classes == (PLATFORM_CLASS_WIN32 | PLATFORM_CLASS_WIN64) ? PLATFORM_CLASS_NONE : static_cast<PlatformClass>(classes), places[0].folder,
        PlaceList(names) + (one ? L" is" : L" are") + L" not signed, while Setup.exe is signed (by " + launcher.signer +
            L"): " + (one ? L"it starts" : L"they start") +
            L" with the launcher's administrator rights and without a prompt of " + (one ? L"its" : L"their") +
            L" own, so nothing on screen shows " + (one ? L"it" : L"them") + L", but " + (one ? L"its" : L"their") +
            L" properties show no publisher; sign " + (one ? L"it" : L"them") +
            L" too if every program you ship should carry your signature.", findings);
    finding.file = places[0].file;
    // The first place is the finding itself, so the rest go here: three installers give two more
    // places, one gives an empty list.
    finding.morePlaces.assign(places.begin() + 1, places.end());
}

// Without an autorun.inf there is at most one finding and the function ends. With one, the
// program, the label and the icon are judged separately, so a single file can get three findings.
void FindAutoPlayProblems(const PackageFacts &facts, std::vector<Finding> *findings)
{
    const AutoPlayFacts &autoPlay = facts.autoPlay;
    if (autoPlay.file.empty() && !autoPlay.folderInTheWay.empty()) {
        // Tools make such a folder on purpose, to keep AutoPlay off a stick; on a disc it leaves AutoPlay nothing.
        if (facts.medium != PACKAGE_MEDIUM_ZIP)
            AddRootFinding(facts.medium == PACKAGE_MEDIUM_DISC ? FINDING_DISC_AUTORUN_MISSING : FINDING_AUTORUN_MISSING,
                           autoPlay.folderInTheWay,
                           L"The " + std::wstring(facts.medium == PACKAGE_MEDIUM_DISC ? L"disc's" : L"package") +
                               L" root holds a folder named " + autoPlay.folderInTheWay +
                               L", which stands where the file autorun.inf would be (tools make such a folder to keep "
                               L"AutoPlay off a stick): AutoPlay reads nothing from it and offers users nothing to run, "
                               L"so they must open the " +
                               (facts.medium == PACKAGE_MEDIUM_DISC ? L"disc" : L"medium") +
                               L" and find Setup.exe themselves; replace the folder with an autorun.inf file holding "
                               L"[autorun], open=Setup.exe and icon=Setup.exe (see the guide).", findings);
        // Returns for a ZIP too, where nothing was added; otherwise the next block would judge the
        // same absence again.
        return;
    }
    if (autoPlay.file.empty()) {
        // A download is unpacked, not inserted: AutoPlay never reads it.
        if (facts.medium == PACKAGE_MEDIUM_DISC)
            AddRootFinding(FINDING_DISC_AUTORUN_MISSING, L"",
                           L"The disc holds no autorun.inf at its root: AutoPlay offers users nothing to run, so they "
                           L"must open the disc and find Setup.exe themselves; add one with [autorun], "
                           L"open=Setup.exe and icon=Setup.exe (see the guide).", findings);
        else if (facts.medium == PACKAGE_MEDIUM_TREE)
            AddRootFinding(FINDING_AUTORUN_MISSING, L"",
                           L"The package root holds no autorun.inf: pressed on a disc, it offers users nothing in "
                           L"AutoPlay, and they must open the disc and find Setup.exe themselves; for a disc, add "
                           L"one with [autorun], open=Setup.exe and icon=Setup.exe (see the guide).", findings);
        // A stick and a ZIP come here without a finding. Everything below quotes the file or its
        // lines, so it needs one.
        return;
    }
    const std::wstring &file = autoPlay.file;
    // The start shared by the messages for a missing program and for another program.
    std::wstring opens = file + L" opens " + Quoted(autoPlay.program) + L" (open=" + autoPlay.open + L")";
    // AutoPlay runs no open= from a USB stick (Windows 7 on, Microsoft's KB971029): its icon alone counts there.
    AutoPlayProgramState state = facts.medium == PACKAGE_MEDIUM_STICK ? AUTOPLAY_PROGRAM_LAUNCHER
                                                                       : autoPlay.programState;
    // On a stick the state was set to the launcher's above, so this switch adds nothing there,
    // whatever open= says; the label and icon checks still run.
    switch (state) {
    case AUTOPLAY_PROGRAM_NONE:
        // The byte-order mark is tested before hasSection, so a file whose section is merely
        // hidden from Windows is told to change its encoding, not to add a section it already
        // shows in an editor.
        AddRootFinding(FINDING_AUTORUN_NO_OPEN, file,
                       file + (autoPlay.markHidesSection
                                   ? L" is saved with a UTF-8 byte-order mark in front of [autorun], or as UTF-16 "
                                     L"without the little-endian mark: Windows reads those bytes as ANSI text and "
                                     L"finds no [autorun] section (save it as ANSI, or UTF-16 LE with its mark)"
                               : autoPlay.hasSection ? L" has no open= in its [autorun] section"
                                                     : L" has no [autorun] section") +
                           L": AutoPlay offers users nothing to run, so they must open the disc and find Setup.exe "
                           L"themselves; add [autorun] and open=Setup.exe.", findings, autoPlay.sectionLine);
        break;
    case AUTOPLAY_PROGRAM_MISSING:
        // The root's own launcher missing is launcher-missing's finding, whatever names it.
        if (!facts.launcherExists && lstrcmpiW(autoPlay.program.c_str(), kLauncherName) == 0)
            break;
        // The comparison above ignores case, as Windows file names do, but wants the bare name:
        // with no launcher at the root, "setup.EXE" is left to the other finding, while
        // "Tools\Setup.exe" is reported here.
        AddRootFinding(FINDING_AUTORUN_OPEN_MISSING, file,
                       opens + L", which is not on the medium: AutoPlay's choice to run it starts nothing; make "
                               L"it open=Setup.exe.", findings, autoPlay.openLine);
        break;
    case AUTOPLAY_PROGRAM_OTHER:
        AddRootFinding(FINDING_AUTORUN_OPEN_NOT_LAUNCHER, file,
                       opens + L", not the root's Setup.exe: AutoPlay passes the launcher by, so users get no "
                               L"language list and no installer chosen for their Windows; make it open=Setup.exe.",
                       findings, autoPlay.openLine);
        break;
    case AUTOPLAY_PROGRAM_LAUNCHER:
        break;  // what AutoPlay should start
    }
    // The encoding decides how widely the label breaks. In UTF-8, é is the two bytes C3 A9, which
    // code page 1252 shows as Ã©; a label saved in a code page reads correctly on systems that use
    // the same one.
    if (autoPlay.labelInCodePage)
        AddRootFinding(FINDING_AUTORUN_LABEL_IN_CODE_PAGE, file,
                       file + L"'s label= holds letters outside ASCII (read here as " + Quoted(autoPlay.label) +
                           L") in a file " +
                           (autoPlay.labelInUtf8 ? L"saved as UTF-8" : L"saved in a code page") +
                           L", without the UTF-16 little-endian byte-order mark: Windows reads autorun.inf in the "
                           L"system's ANSI code page, so the disc's name in Explorer and AutoPlay shows garbled " +
                           (autoPlay.labelInUtf8 ? L"on almost every system" : L"where that code page differs") +
                           L"; save it as UTF-16 LE with its byte-order mark (Notepad's \"UTF-16 LE\"), or write "
                           L"the label in ASCII.", findings);
    // Matches the exception for open= above: one absent launcher should not give a second finding
    // through icon=. It compares iconFile, since the icon= text may also hold an index, as in
    // "Setup.exe,0".
    bool iconOfMissingLauncher = !facts.launcherExists && lstrcmpiW(autoPlay.iconFile.c_str(), kLauncherName) == 0;
    // No icon= at all is no problem here. With the launcher present, an icon= that names it with
    // an index it lacks is still reported, and the message gives that index.
    if (!autoPlay.icon.empty() && !autoPlay.iconResolves && !iconOfMissingLauncher)
        AddRootFinding(FINDING_AUTORUN_ICON_MISSING, file,
                       file + L" names the icon " + Quoted(autoPlay.icon) +
                           L", from which Windows extracts no icon (no such file, no icon at index " +
                           std::to_wstring(autoPlay.iconIndex) +
                           L", or no icon file): AutoPlay and Explorer show the disc with the default icon; name an "
                           L".ico file on the disc or icon=Setup.exe.", findings, autoPlay.iconLine);
}
