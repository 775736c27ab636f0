"""The launcher's scenarios: platform classes, preselection, folders that count
as English, launch failures, the caption, package places, the answers, and the
dialog's layouts. Names and codes are those of the language catalogue."""

from tests.lib.scenario_runner import (DIRECTORY, LAST_LISTED_TITLE, language_folder as lang, package, scenario)

# System language apart from the interface: LANG sets the first, LC_MESSAGES the second.
GERMAN_SYSTEM = {"LANG": "de_DE.UTF-8", "LC_MESSAGES": "en_US.UTF-8"}
FRENCH_SYSTEM = {"LANG": "fr_FR.UTF-8", "LC_MESSAGES": "en_US.UTF-8"}

ENGLISH, FRENCH, GERMAN, CZECH, SPANISH, ARABIC, JAPANESE = 156, 158, 159, 153, 173, 151, 163

JUNK = {"autorun.inf": "[autorun]\r\nopen=Setup.exe\r\n", "readme.txt": "Driver package\r\n"}

SCENARIOS = [
    # -------------------------------------------------- platform classes
    scenario("platform.win32_takes_WIN32", "platform",
             package(lang("WIN32", "English", "Model 32 English"), lang("WIN32", "German", "Model 32 German"),
                     lang("WIN64", "French", "Model 64 French"), JUNK),
             prefix="win32",
             caption=LAST_LISTED_TITLE, listing="WIN32",
             items=[("English", ENGLISH), ("German", GERMAN)], selected=ENGLISH,
             started="Win32\\English"),
    # The description files are read below WIN32 under the names found below WIN64.
    scenario("platform.win64_takes_WIN64", "platform",
             package(lang("WIN32", "English", "Model 32 English"), lang("WIN32", "German", "Model 32 German"),
                     lang("WIN64", "English", "Model 64 English"), lang("WIN64", "French", "Model 64 French")),
             prefix="win64",
             caption=LAST_LISTED_TITLE, listing="WIN64",
             items=[("English", ENGLISH), ("French", FRENCH)], selected=ENGLISH,
             started="Win64\\English"),
    scenario("platform.win98_lists_and_starts_nothing", "platform",
             package(lang("WIN32", "English"), lang("WIN64", "English")),
             prefix="win98",
             caption="Dialog", items=[], selected=None, started=None),
    scenario("platform.win64_only_package_on_64_bit", "platform",
             package(lang("WIN64", "English", "Model 64"), lang("WIN64", "German", "Model 64")),
             prefix="win64",
             caption="", items=[("English", ENGLISH), ("German", GERMAN)], selected=ENGLISH,
             started="Win64\\English"),
    scenario("platform.win64_only_package_on_32_bit", "platform",
             package(lang("WIN64", "English", "Model 64")),
             prefix="win32",
             caption="Dialog", items=[], selected=None, started=None),

    # -------------------------------------------------- preselection
    scenario("preselect.system_language_offered", "preselect",
             package(lang("WIN32", "English"), lang("WIN32", "German"), lang("WIN32", "French")),
             env=GERMAN_SYSTEM,
             caption="Model", items=[("English", ENGLISH), ("French", FRENCH), ("German", GERMAN)],
             selected=GERMAN, started="Win32\\German"),
    scenario("preselect.system_language_not_offered", "preselect",
             package(lang("WIN32", "English"), lang("WIN32", "German")),
             env=FRENCH_SYSTEM,
             caption="Model", items=[("English", ENGLISH), ("German", GERMAN)],
             selected=ENGLISH, started="Win32\\English"),
    scenario("preselect.neither_system_language_nor_english", "preselect",
             package(lang("WIN32", "Spanish"), lang("WIN32", "German"), lang("WIN32", "Czech")),
             env=FRENCH_SYSTEM,
             caption="Model", items=[("Czech", CZECH), ("German", GERMAN), ("Spanish", SPANISH)],
             selected=CZECH, started="Win32\\Czech"),
    # Names in the interface language, preselection by the system language.
    scenario("interface.german_interface_french_system", "interface",
             package(lang("WIN32", "English"), lang("WIN32", "German"), lang("WIN32", "French")),
             env={"LANG": "fr_FR.UTF-8", "LC_MESSAGES": "de_DE.UTF-8"},
             caption="Model",
             items=[("Deutsch", GERMAN), ("Englisch", ENGLISH), ("Französisch", FRENCH)],
             labels=("Select Language:", "OK", "Abbruch"),
             selected=FRENCH, started="Win32\\French"),

    # -------------------------------------------------- folders that count as English
    # Each such folder adds an English item; OK starts the English folder's installer.
    scenario("english.unknown_name_beside_english", "english",
             package(lang("WIN32", "Common"), lang("WIN32", "English")),
             caption="Model", items=[("English", ENGLISH), ("English", ENGLISH)],
             selected=ENGLISH, started="Win32\\English"),
    # "german" is not "German": an English item, not preselected on a German
    # system, and its own installer never starts; its description file is read.
    scenario("english.wrong_case_alone", "english",
             package(lang("WIN32", "german", "Title of german")),
             env=GERMAN_SYSTEM,
             caption="Title of german", items=[("English", ENGLISH)], selected=ENGLISH, started=None),
    scenario("english.wrong_case_beside_english", "english",
             package(lang("WIN32", "german"), lang("WIN32", "English")),
             env=GERMAN_SYSTEM,
             caption="Model", items=[("English", ENGLISH), ("English", ENGLISH)],
             selected=ENGLISH, started="Win32\\English"),
    # Only the folders directly below the platform folder count.
    scenario("english.deeper_folders_not_listed", "english",
             package(lang("WIN32", "English"), lang("WIN32", "English/German"), lang("WIN32", "English/French")),
             env=GERMAN_SYSTEM,
             caption="Model", items=[("English", ENGLISH)], selected=ENGLISH, started="Win32\\English"),

    # -------------------------------------------------- empty platform folders
    scenario("folders.platform_folder_with_only_files", "folders",
             package({"WIN32/English": "a file, not a folder\r\n", "WIN32/Install.exe": "not a program\r\n",
                      "WIN32/DRVINFO.INI": "[MODELINFO]\r\nMODELTITLE=Not read\r\n"}, JUNK),
             caption="Dialog", items=[], selected=None, started=None),
    scenario("folders.platform_folder_missing", "folders",
             package(JUNK, lang("Drivers", "English")),
             caption="Dialog", items=[], selected=None, started=None),
    scenario("folders.platform_folder_empty", "folders",
             {"WIN32": DIRECTORY},
             answer="enter",
             caption="Dialog", items=[], selected=None, started=None),

    # -------------------------------------------------- failed starts: silent, exit code 0
    scenario("launch.installer_missing", "launch",
             package(lang("WIN32", "English", installer=False), lang("WIN32", "German")),
             caption="Model", items=[("English", ENGLISH), ("German", GERMAN)],
             selected=ENGLISH, started=None),
    scenario("launch.installer_is_no_program", "launch",
             package(lang("WIN32", "English", installer="This is no program.\r\n"), lang("WIN32", "German")),
             caption="Model", items=[("English", ENGLISH), ("German", GERMAN)],
             selected=ENGLISH, started=None),
    # The quoted full path and nothing else, the launcher's current directory and
    # environment, and a life of its own after the launcher has gone.
    scenario("launch.installer_outlives_launcher", "launch",
             package(lang("WIN32", "English"), lang("WIN32", "German")),
             env=GERMAN_SYSTEM, linger_ms=3000,
             caption="Model", items=[("English", ENGLISH), ("German", GERMAN)],
             selected=GERMAN, started="Win32\\German", outlives=True),

    # -------------------------------------------------- the caption
    scenario("caption.last_folder_listed", "caption",
             package(lang("WIN32", "English", "Title A"), lang("WIN32", "German", "Title B"),
                     lang("WIN32", "French", "Title C"), lang("WIN32", "Czech", "Title D")),
             answer="cancel",
             caption=LAST_LISTED_TITLE,
             items=[("Czech", CZECH), ("English", ENGLISH), ("French", FRENCH), ("German", GERMAN)],
             selected=ENGLISH, started=None),
    scenario("caption.description_without_key", "caption",
             package(lang("WIN32", "English", title=None)),
             answer="cancel",
             caption="", items=[("English", ENGLISH)], selected=ENGLISH, started=None),
    scenario("caption.description_file_missing", "caption",
             package(lang("WIN32", "English", description=False)),
             answer="cancel",
             caption="", items=[("English", ENGLISH)], selected=ENGLISH, started=None),
    # Whichever folder the listing gives last decides, with or without a title:
    # in one of these two packages the last one has none.
    scenario("caption.mixed_titles_a", "caption",
             package(lang("WIN32", "English", "Title A"), lang("WIN32", "German", title=None),
                     lang("WIN32", "French", "Title C")),
             answer="cancel",
             caption=LAST_LISTED_TITLE,
             items=[("English", ENGLISH), ("French", FRENCH), ("German", GERMAN)],
             selected=ENGLISH, started=None),
    scenario("caption.mixed_titles_b", "caption",
             package(lang("WIN32", "English", title=None), lang("WIN32", "German", "Title B"),
                     lang("WIN32", "French", description=False)),
             answer="cancel",
             caption=LAST_LISTED_TITLE,
             items=[("English", ENGLISH), ("French", FRENCH), ("German", GERMAN)],
             selected=ENGLISH, started=None),

    # -------------------------------------------------- where the package lies
    scenario("place.path_with_blanks_and_non_ascii", "place",
             package(lang("WIN32", "English"), lang("WIN32", "German")),
             package_dir="Treiber Paket ü Ωmega ñ", env={"LC_ALL": "en_US.UTF-8"},
             caption="Model", items=[("English", ENGLISH), ("German", GERMAN)],
             selected=ENGLISH, started="Win32\\English"),
    scenario("place.root_of_a_drive", "place",
             package(lang("WIN32", "English", "Model at the root"), JUNK),
             drive="P",
             caption="Model at the root", items=[("English", ENGLISH)],
             selected=ENGLISH, started="Win32\\English"),
    scenario("place.launcher_under_another_name", "place",
             package(lang("WIN32", "English"), lang("WIN32", "German")),
             launcher="Autorun.v2.exe", env=GERMAN_SYSTEM,
             caption="Model", items=[("English", ENGLISH), ("German", GERMAN)],
             selected=GERMAN, started="Win32\\German"),

    # -------------------------------------------------- how the dialog is answered
    scenario("answer.selection_changed_before_ok", "answer",
             package(lang("WIN32", "English"), lang("WIN32", "German"), lang("WIN32", "French")),
             select=FRENCH,
             caption="Model", items=[("English", ENGLISH), ("French", FRENCH), ("German", GERMAN)],
             selected=ENGLISH, selection_after_select=1, started="Win32\\French"),
    scenario("answer.enter_gives_ok", "answer",
             package(lang("WIN32", "English"), lang("WIN32", "German")),
             env=GERMAN_SYSTEM, answer="enter",
             caption="Model", items=[("English", ENGLISH), ("German", GERMAN)],
             selected=GERMAN, started="Win32\\German"),
    scenario("answer.enter_on_cancel_gives_cancel", "answer",
             package(lang("WIN32", "English"), lang("WIN32", "German")),
             answer="enter-on-cancel",
             caption="Model", items=[("English", ENGLISH), ("German", GERMAN)],
             selected=ENGLISH, started=None),
    scenario("answer.cancel", "answer",
             package(lang("WIN32", "English"), lang("WIN32", "German")),
             select=GERMAN, answer="cancel",
             caption="Model", items=[("English", ENGLISH), ("German", GERMAN)],
             selected=ENGLISH, selection_after_select=1, started=None),
    scenario("answer.escape", "answer",
             package(lang("WIN32", "English"), lang("WIN32", "German")),
             answer="escape",
             caption="Model", items=[("English", ENGLISH), ("German", GERMAN)],
             selected=ENGLISH, started=None),
    scenario("answer.close_button", "answer",
             package(lang("WIN32", "English"), lang("WIN32", "German")),
             answer="close",
             caption="Model", items=[("English", ENGLISH), ("German", GERMAN)],
             selected=ENGLISH, started=None),

    # -------------------------------------------------- other interface languages: names, labels, layouts
    scenario("interface.arabic_mirrored", "interface",
             package(lang("WIN32", "English"), lang("WIN32", "Arabic")),
             env={"LC_ALL": "ar_SA.UTF-8"},
             caption="Model", items=[("إنجليزي", ENGLISH), ("عربي", ARABIC)], items_in_any_order=True,
             labels=("اختر اللغة :", "موافق ", "إلغاء"), layout="mirrored",
             selected=ARABIC, started="Win32\\Arabic"),
    scenario("interface.japanese_narrow", "interface",
             package(lang("WIN32", "English"), lang("WIN32", "Japanese")),
             env={"LC_ALL": "ja_JP.UTF-8"}, answer="cancel",
             caption="Model", items=[("日本語", JAPANESE), ("英語", ENGLISH)], items_in_any_order=True,
             labels=("言語の選択：", "Ok", "キャンセル"), layout="narrow",
             selected=JAPANESE, started=None),
]
