<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>FindBar</name>
    <message>
        <source>F&amp;ind:</source>
        <translation>Such&amp;en:</translation>
    </message>
    <message>
        <source>Text to find in the listing</source>
        <translation>Text, der in der Auflistung gesucht wird</translation>
    </message>
    <message>
        <source>Pre&amp;vious</source>
        <translation>&amp;Vorheriger</translation>
    </message>
    <message>
        <source>Find the match before this one (Shift+Enter, Shift+F3)</source>
        <translation>Den vorherigen Treffer suchen (Umschalt+Eingabe, Umschalt+F3)</translation>
    </message>
    <message>
        <source>Ne&amp;xt</source>
        <translation>Nä&amp;chster</translation>
    </message>
    <message>
        <source>Find the next match (Enter, F3)</source>
        <translation>Den nächsten Treffer suchen (Eingabe, F3)</translation>
    </message>
    <message>
        <source>Matc&amp;h case</source>
        <translation>Groß-/Kleinschreibung beac&amp;hten</translation>
    </message>
    <message>
        <source>Close the find bar</source>
        <translation>Suchleiste schließen</translation>
    </message>
    <message>
        <source>Close the find bar (Esc)</source>
        <translation>Suchleiste schließen (Esc)</translation>
    </message>
    <message>
        <source>&amp;Find…</source>
        <translation>&amp;Suchen …</translation>
    </message>
    <message>
        <source>Searching…</source>
        <translation>Suche läuft …</translation>
    </message>
    <message>
        <source>No matches</source>
        <translation>Keine Treffer</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %Ln matches</source>
        <translation>
            <numerusform>%1 von %Ln Treffer</numerusform>
            <numerusform>%1 von %Ln Treffern</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln matches</source>
        <translation>
            <numerusform>%Ln Treffer</numerusform>
            <numerusform>%Ln Treffer</numerusform>
        </translation>
    </message>
    <message>
        <source>Sho&amp;w only matching lines</source>
        <translation>Nur Zeilen mit &amp;Treffern zeigen</translation>
    </message>
    <message>
        <source>Show only the lines that hold the text; Copy and Save then take only the lines shown</source>
        <translation>Nur die Zeilen zeigen, die den Text enthalten; Kopieren und Speichern nehmen dann nur die gezeigten Zeilen</translation>
    </message>
    <message>
        <source>Not enough memory to show every line</source>
        <translation>Nicht genug Speicher, um alle Zeilen zu zeigen</translation>
    </message>
    <message>
        <source>Not enough memory to filter the lines</source>
        <translation>Nicht genug Speicher, um die Zeilen zu filtern</translation>
    </message>
    <message>
        <source>%1 (memory ran out: not all shown)</source>
        <translation>%1 (Speicher erschöpft: nicht alle gezeigt)</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %Ln lines</source>
        <translation>
            <numerusform>%1 von %Ln Zeile</numerusform>
            <numerusform>%1 von %Ln Zeilen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FolderBox</name>
    <message>
        <source>Folders listed last (Down)</source>
        <translation>Zuletzt aufgelistete Ordner (Pfeil nach unten)</translation>
    </message>
    <message>
        <source>Select Folder To List</source>
        <translation>Aufzulistenden Ordner auswählen</translation>
    </message>
    <message>
        <source>Folder Name Not Clear</source>
        <translation>Ordnername nicht eindeutig</translation>
    </message>
    <message>
        <source>More than one name in the folder is shown as &quot;%1&quot;: they differ only in bytes that are not UTF-8, which the folder browser cannot tell apart.<byte value="xd"/>
<byte value="xd"/>
Drop the folder on the window or give it on the command line.</source>
        <translation>Mehr als ein Name in diesem Ordner wird als „%1“ angezeigt: Sie unterscheiden sich nur in Bytes, die kein gültiges UTF-8 sind, und die Ordnerauswahl kann sie nicht auseinanderhalten.<byte value="xd"/>
<byte value="xd"/>
Ziehen Sie den Ordner auf das Fenster oder geben Sie ihn auf der Befehlszeile an.</translation>
    </message>
    <message>
        <source>&amp;Clear Recent Folders</source>
        <translation>Liste der zuletzt aufgelisteten Ordner &amp;leeren</translation>
    </message>
</context>
<context>
    <name>ListingColumns</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Full Path</source>
        <translation>Vollständiger Pfad</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>Created</source>
        <translation>Erstellt</translation>
    </message>
    <message>
        <source>Accessed</source>
        <translation>Letzter Zugriff</translation>
    </message>
    <message>
        <source>Extension</source>
        <translation>Endung</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Permissions</source>
        <translation>Rechte</translation>
    </message>
    <message>
        <source>Owner</source>
        <translation>Eigentümer</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>Target</source>
        <translation>Ziel</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Einträge</translation>
    </message>
    <message>
        <source>Total Items</source>
        <translation>Einträge insgesamt</translation>
    </message>
</context>
<context>
    <name>ListingPages</name>
    <message>
        <source>Page %1 of %2</source>
        <translation>Seite %1 von %2</translation>
    </message>
</context>
<context>
    <name>ListingSummary</name>
    <message>
        <source>No kind of entry is chosen in &quot;Show:&quot;: choose &quot;Files&quot;, &quot;Folders&quot; or &quot;Files and Folders&quot;.</source>
        <translation>Unter „Anzeigen:“ ist keine Art von Einträgen gewählt: Wählen Sie „Dateien“, „Ordner“ oder „Dateien und Ordner“.</translation>
    </message>
    <message>
        <source>The folder could not be read: %1.</source>
        <translation>Der Ordner konnte nicht gelesen werden: %1.</translation>
    </message>
    <message>
        <source>The folder is empty (names starting with &quot;.&quot; are not listed).</source>
        <translation>Der Ordner ist leer (Namen, die mit „.“ beginnen, werden nicht aufgelistet).</translation>
    </message>
    <message>
        <source>The folder holds no files: choose &quot;Folders&quot; or &quot;Files and Folders&quot; in &quot;Show:&quot;, or &quot;Scan Sub-folders&quot;.</source>
        <translation>Der Ordner enthält keine Dateien: Wählen Sie unter „Anzeigen:“ „Ordner“ oder „Dateien und Ordner“ oder „Unterordner durchsuchen“.</translation>
    </message>
    <message>
        <source>Neither the folder nor its sub-folders hold any files: choose &quot;Folders&quot; or &quot;Files and Folders&quot; in &quot;Show:&quot;.</source>
        <translation>Weder der Ordner noch seine Unterordner enthalten Dateien: Wählen Sie unter „Anzeigen:“ „Ordner“ oder „Dateien und Ordner“.</translation>
    </message>
    <message>
        <source>The folder holds no sub-folders: choose &quot;Files&quot; or &quot;Files and Folders&quot; in &quot;Show:&quot;.</source>
        <translation>Der Ordner enthält keine Unterordner: Wählen Sie unter „Anzeigen:“ „Dateien“ oder „Dateien und Ordner“.</translation>
    </message>
    <message>
        <source>Folders that could not be read:</source>
        <translation>Ordner, die nicht gelesen werden konnten:</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: %2</source>
        <translation>„%1“: %2</translation>
    </message>
    <message>
        <source>Entries that could not be accessed:</source>
        <translation>Einträge, die nicht zugänglich waren:</translation>
    </message>
    <message>
        <source>No file name in the folder or its sub-folders matches %1.</source>
        <translation>Kein Dateiname im Ordner oder seinen Unterordnern passt zu %1.</translation>
    </message>
    <message>
        <source>No file name in the folder matches %1.</source>
        <translation>Kein Dateiname im Ordner passt zu %1.</translation>
    </message>
    <message>
        <source>No folder name in the folder or its sub-folders matches %1.</source>
        <translation>Kein Ordnername im Ordner oder seinen Unterordnern passt zu %1.</translation>
    </message>
    <message>
        <source>No folder name in the folder matches %1.</source>
        <translation>Kein Ordnername im Ordner passt zu %1.</translation>
    </message>
    <message>
        <source>No name in the folder or its sub-folders matches %1.</source>
        <translation>Kein Name im Ordner oder seinen Unterordnern passt zu %1.</translation>
    </message>
    <message>
        <source>No name in the folder matches %1.</source>
        <translation>Kein Name im Ordner passt zu %1.</translation>
    </message>
    <message>
        <source>Some folder names there match: type &quot;Folders: %1&quot; in &quot;Show:&quot; to list those folders.</source>
        <translation>Dort passen jedoch Ordnernamen: Geben Sie unter „Anzeigen:“ „Ordner: %1“ ein, um diese Ordner aufzulisten.</translation>
    </message>
    <message>
        <source>Some file names there match: type &quot;Files: %1&quot; in &quot;Show:&quot; to list those files.</source>
        <translation>Dort passen jedoch Dateinamen: Geben Sie unter „Anzeigen:“ „Dateien: %1“ ein, um diese Dateien aufzulisten.</translation>
    </message>
    <message numerus="yes">
        <source>%Ln entries listed</source>
        <translation>
            <numerusform>%Ln Eintrag aufgelistet</numerusform>
            <numerusform>%Ln Einträge aufgelistet</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Listing stopped: %Ln entries</source>
        <translation>
            <numerusform>Auflistung abgebrochen: %Ln Eintrag</numerusform>
            <numerusform>Auflistung abgebrochen: %Ln Einträge</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %Ln folders could not be read</source>
        <translation>
            <numerusform>, %Ln Ordner konnte nicht gelesen werden</numerusform>
            <numerusform>, %Ln Ordner konnten nicht gelesen werden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %Ln entries could not be accessed</source>
        <translation>
            <numerusform>, %Ln Eintrag war nicht zugänglich</numerusform>
            <numerusform>, %Ln Einträge waren nicht zugänglich</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>…and %Ln more</source>
        <translation>
            <numerusform>… und %Ln weiterer</numerusform>
            <numerusform>… und %Ln weitere</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MessageBoxes</name>
    <message>
        <source>Don&apos;t show this &amp;again</source>
        <translation>Nicht mehr &amp;anzeigen</translation>
    </message>
</context>
<context>
    <name>OutputView</name>
    <message>
        <source>&amp;Save Listing As…</source>
        <translation>Auflistung speichern &amp;unter …</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Alles auswählen</translation>
    </message>
    <message>
        <source>It is not a regular file (but a pipe, a device or a folder); nothing was written to it.</source>
        <translation>Es ist keine gewöhnliche Datei (sondern eine Pipe, ein Gerät oder ein Ordner); es wurde nichts hineingeschrieben.</translation>
    </message>
    <message>
        <source>Writing failed, and the file could not be put back as it was. Its previous contents are kept in &quot;%1&quot;.</source>
        <translation>Das Schreiben ist fehlgeschlagen, und die Datei konnte nicht wiederhergestellt werden. Ihr vorheriger Inhalt ist in „%1“ erhalten.</translation>
    </message>
    <message>
        <source>Save Listing As</source>
        <translation>Auflistung speichern unter</translation>
    </message>
    <message>
        <source>Save Failed</source>
        <translation>Speichern fehlgeschlagen</translation>
    </message>
    <message>
        <source>The listing could not be saved to &quot;%1&quot;.<byte value="xd"/>
<byte value="xd"/>
%2</source>
        <translation>Die Auflistung konnte nicht unter „%1“ gespeichert werden.<byte value="xd"/>
<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>It is a link made by another user in a folder that every user may write to, and it could lead to someone else&apos;s file; it is not followed, and nothing was written.</source>
        <translation>Es ist eine Verknüpfung, die ein anderer Benutzer in einem Ordner angelegt hat, in den jeder Benutzer schreiben darf, und sie könnte auf die Datei eines anderen führen; ihr wird nicht gefolgt, und es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>The name has led to another file since it was chosen (a link was made or changed meanwhile); nothing was written.</source>
        <translation>Der Name führt inzwischen auf eine andere Datei als bei der Auswahl (eine Verknüpfung wurde angelegt oder geändert); es wurde nichts geschrieben.</translation>
    </message>
</context>
<context>
    <name>SaveDialog</name>
    <message>
        <source>Text, TAB-separated</source>
        <translation>Text, durch Tabulatoren getrennt</translation>
    </message>
    <message>
        <source>CSV, comma-separated</source>
        <translation>CSV, durch Kommas getrennt</translation>
    </message>
    <message>
        <source>JSON Lines</source>
        <translation>JSON Lines</translation>
    </message>
    <message>
        <source>HTML table</source>
        <translation>HTML-Tabelle</translation>
    </message>
    <message>
        <source>PDF document</source>
        <translation>PDF-Dokument</translation>
    </message>
    <message>
        <source>Folder listing</source>
        <translation>Ordnerauflistung</translation>
    </message>
    <message>
        <source>%1 listing</source>
        <comment>a file name: the listed folder&apos;s name, then listing</comment>
        <translation>Auflistung von %1</translation>
    </message>
</context>
<context>
    <name>TavrinApplication</name>
    <message>
        <source>An unexpected error occurred.</source>
        <translation>Ein unerwarteter Fehler ist aufgetreten.</translation>
    </message>
    <message>
        <source>Choose OK to go on, or Cancel to end the program.</source>
        <translation>Wählen Sie „OK“, um fortzufahren, oder „Abbrechen“, um das Programm zu beenden.</translation>
    </message>
</context>
<context>
    <name>TtavForm1</name>
    <message>
        <source>Tavrin Utility 2</source>
        <translation>Tavrin Utility 2</translation>
    </message>
    <message>
        <source>    A utility to list the contents of a folder.</source>
        <translation>    Ein Werkzeug, das den Inhalt eines Ordners auflistet.</translation>
    </message>
    <message>
        <source>Please see the &quot;Read Me&quot; for more information.</source>
        <translation>Weitere Informationen finden Sie in der Datei „Read Me“.</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Made by the Tavrin Utility developers.</source>
        <translation>Erstellt von den Entwicklern von Tavrin Utility.</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>&amp;Stopp</translation>
    </message>
    <message>
        <source>Stop the listing</source>
        <translation>Die Auflistung abbrechen</translation>
    </message>
    <message>
        <source>Copy Complete</source>
        <translation>Kopieren abgeschlossen</translation>
    </message>
    <message>
        <source>All of the list details have now been copied to the clipboard.</source>
        <translation>Die gesamte Auflistung wurde in die Zwischenablage kopiert.</translation>
    </message>
    <message>
        <source>About Tavrin Utility 2</source>
        <translation>Über Tavrin Utility 2</translation>
    </message>
    <message>
        <source>Folder listing</source>
        <translation>Ordnerauflistung</translation>
    </message>
    <message>
        <source>Press F6 to move into the listing and back</source>
        <translation>Mit F6 in die Auflistung und wieder zurück wechseln</translation>
    </message>
    <message>
        <source>Browse for a folder</source>
        <translation>Ordner auswählen</translation>
    </message>
    <message>
        <source>Browse for a folder (Ctrl+O, or F4 in the folder box)</source>
        <translation>Ordner auswählen (Strg+O, oder F4 im Ordnerfeld)</translation>
    </message>
    <message>
        <source>&amp;Directory:</source>
        <translation>&amp;Ordner:</translation>
    </message>
    <message>
        <source>&amp;List</source>
        <translation>Auf&amp;listen</translation>
    </message>
    <message>
        <source>List the contents of the selected folder</source>
        <translation>Den Inhalt des ausgewählten Ordners auflisten</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Copy the folder listing to the clipboard</source>
        <translation>Die Ordnerauflistung in die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;Über</translation>
    </message>
    <message>
        <source>About Tavrin Utility</source>
        <translation>Über Tavrin Utility</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Quit Tavrin Utility</source>
        <translation>Tavrin Utility beenden</translation>
    </message>
    <message>
        <source>Additional &amp;Options</source>
        <translation>&amp;Weitere Optionen</translation>
    </message>
    <message>
        <source>&amp;Show:</source>
        <translation>An&amp;zeigen:</translation>
    </message>
    <message>
        <source>Please choose a directory to list</source>
        <translation>Bitte wählen Sie einen Ordner zum Auflisten aus</translation>
    </message>
    <message>
        <source>Nothing to Copy</source>
        <translation>Nichts zu kopieren</translation>
    </message>
    <message>
        <source>There is nothing to copy.</source>
        <translation>Es gibt nichts zu kopieren.</translation>
    </message>
    <message>
        <source>%1 (now reading %2)</source>
        <translation>%1 (wird gelesen: %2)</translation>
    </message>
    <message>
        <source>&amp;Copy Shown</source>
        <translation>Gezeigte &amp;kopieren</translation>
    </message>
    <message>
        <source>Copy the lines shown to the clipboard</source>
        <translation>Die gezeigten Zeilen in die Zwischenablage kopieren</translation>
    </message>
    <message numerus="yes">
        <source>%Ln entries copied to the clipboard</source>
        <translation>
            <numerusform>%Ln Eintrag in die Zwischenablage kopiert</numerusform>
            <numerusform>%Ln Einträge in die Zwischenablage kopiert</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>WindowOptions</name>
    <message>
        <source>Choose A Folder</source>
        <translation>Ordner auswählen</translation>
    </message>
    <message>
        <source>Please choose a folder first.</source>
        <translation>Bitte wählen Sie zuerst einen Ordner aus.</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Files and Folders</source>
        <translation>Dateien und Ordner</translation>
    </message>
    <message>
        <source>Unknown Selection</source>
        <translation>Unbekannte Auswahl</translation>
    </message>
    <message>
        <source>Please choose what to show from the list, or type name patterns such as *.jpg; *.png.</source>
        <translation>Bitte wählen Sie aus der Liste, was angezeigt werden soll, oder geben Sie Namensmuster wie *.jpg; *.png ein.</translation>
    </message>
    <message>
        <source>Scan Sub-&amp;folders</source>
        <translation>&amp;Unterordner durchsuchen</translation>
    </message>
    <message>
        <source>Show Full &amp;Path</source>
        <translation>Vollständigen &amp;Pfad anzeigen</translation>
    </message>
    <message>
        <source>Show File Si&amp;ze</source>
        <translation>Datei&amp;größe anzeigen</translation>
    </message>
    <message>
        <source>Show &amp;Modification Date</source>
        <translation>Änderungs&amp;datum anzeigen</translation>
    </message>
    <message>
        <source>Sort by &amp;Name</source>
        <translation>Nach &amp;Namen sortieren</translation>
    </message>
    <message>
        <source>Choose what to list, or type name patterns such as *.jpg; *.png, or for folders Folders: album*</source>
        <translation>Wählen Sie, was aufgelistet werden soll, oder geben Sie Namensmuster wie *.jpg; *.png ein, für Ordner etwa Ordner: album*</translation>
    </message>
    <message>
        <source>Name patterns: *.jpg; *.png or Folders: album*</source>
        <translation>Namensmuster: *.jpg; *.png oder Ordner: album*</translation>
    </message>
    <message>
        <source>Don&apos;t Show &quot;Listing Compl&amp;ete&quot;</source>
        <translation>„&amp;Auflistung abgeschlossen“ nicht anzeigen</translation>
    </message>
    <message>
        <source>Don&apos;t Show &quot;Cop&amp;y Complete&quot;</source>
        <translation>„&amp;Kopieren abgeschlossen“ nicht anzeigen</translation>
    </message>
    <message>
        <source>Sub-folder &amp;depth:</source>
        <translation>Unterordner-&amp;Tiefe:</translation>
    </message>
    <message>
        <source>No limit</source>
        <translation>Unbegrenzt</translation>
    </message>
    <message>
        <source>With Scan Sub-folders: 1 lists the folder&apos;s own entries only, 2 those of its sub-folders too, and so on</source>
        <translation>Mit „Unterordner durchsuchen“: 1 listet nur die Einträge des Ordners selbst auf, 2 auch die seiner Unterordner, und so weiter</translation>
    </message>
    <message>
        <source>&amp;Leave out names:</source>
        <translation>Namen &amp;auslassen:</translation>
    </message>
    <message>
        <source>Entries with these names are neither listed nor entered; patterns separated by &quot;;&quot;, letters in either case</source>
        <translation>Einträge mit diesen Namen werden weder aufgelistet noch durchsucht; Muster durch „;“ getrennt, Groß- und Kleinschreibung beliebig</translation>
    </message>
    <message>
        <source>Name patterns: .git; *.tmp</source>
        <translation>Namensmuster: .git; *.tmp</translation>
    </message>
    <message>
        <source>Stay on &amp;one file system</source>
        <translation>Auf &amp;einem Dateisystem bleiben</translation>
    </message>
    <message>
        <source>Folders on another file system (a mounted disk or share) are listed but not entered</source>
        <translation>Ordner auf einem anderen Dateisystem (einem eingehängten Datenträger oder einer Freigabe) werden aufgelistet, aber nicht durchsucht</translation>
    </message>
    <message>
        <source>Do not follow symbolic lin&amp;ks</source>
        <translation>Symbolischen &amp;Links nicht folgen</translation>
    </message>
    <message>
        <source>A link is listed as itself, with its own size and date, and a link to a folder is not entered</source>
        <translation>Ein Link wird als er selbst aufgelistet, mit eigener Größe und eigenem Datum, und ein Link auf einen Ordner wird nicht durchsucht</translation>
    </message>
    <message>
        <source>Any kind</source>
        <translation>Jede Art</translation>
    </message>
    <message>
        <source>Regular files</source>
        <translation>Normale Dateien</translation>
    </message>
    <message>
        <source>Links</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Pipes and sockets</source>
        <translation>Pipes und Sockets</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Geräte</translation>
    </message>
    <message>
        <source>The kinds of entry to list; or type the command&apos;s words, such as file, link, pipe, socket, block-device, char-device</source>
        <translation>Die Arten von Einträgen, die aufgelistet werden; oder die Wörter des Befehls eingeben, etwa file, link, pipe, socket, block-device, char-device</translation>
    </message>
    <message>
        <source>Unknown Type</source>
        <translation>Unbekannte Dateiart</translation>
    </message>
    <message>
        <source>Please choose a type from the list, or type kinds such as file, folder, link, pipe, socket, block-device or char-device, separated by commas.</source>
        <translation>Bitte eine Dateiart aus der Liste wählen oder Arten wie file, folder, link, pipe, socket, block-device oder char-device eingeben, durch Kommas getrennt.</translation>
    </message>
    <message>
        <source>E&amp;xtensions:</source>
        <translation>E&amp;ndungen:</translation>
    </message>
    <message>
        <source>Only entries whose names end in one of these, in either case</source>
        <translation>Nur Einträge, deren Namen auf eine dieser Endungen enden, in beliebiger Groß- und Kleinschreibung</translation>
    </message>
    <message>
        <source>Such as: jpg; png; tar.gz</source>
        <translation>Etwa: jpg; png; tar.gz</translation>
    </message>
    <message>
        <source>Unknown Extension</source>
        <translation>Unbekannte Endung</translation>
    </message>
    <message>
        <source>Please type extensions without &quot;/&quot;, such as jpg; png; tar.gz.</source>
        <translation>Bitte Endungen ohne „/“ eingeben, etwa jpg; png; tar.gz.</translation>
    </message>
    <message>
        <source>Size at le&amp;ast:</source>
        <translation>&amp;Mindestgröße:</translation>
    </message>
    <message>
        <source>Only files at least this large; folders are then not listed</source>
        <translation>Nur Dateien, die mindestens so groß sind; Ordner werden dann nicht aufgelistet</translation>
    </message>
    <message>
        <source>Such as: 10k, 5MiB, 200b</source>
        <translation>Etwa: 10k, 5MiB, 200b</translation>
    </message>
    <message>
        <source>Unknown Size</source>
        <translation>Unbekannte Größe</translation>
    </message>
    <message>
        <source>Please type a size with its unit: b (bytes), k, m, g, t (powers of 1000) or ki, mi, gi, ti (powers of 1024), such as 10k or 5MiB.</source>
        <translation>Bitte eine Größe mit ihrer Einheit eingeben: b (Bytes), k, m, g, t (Potenzen von 1000) oder ki, mi, gi, ti (Potenzen von 1024), etwa 10k oder 5MiB.</translation>
    </message>
    <message>
        <source>Size at mo&amp;st:</source>
        <translation>&amp;Höchstgröße:</translation>
    </message>
    <message>
        <source>Only files at most this large; folders are then not listed</source>
        <translation>Nur Dateien, die höchstens so groß sind; Ordner werden dann nicht aufgelistet</translation>
    </message>
    <message>
        <source>Changed &amp;within:</source>
        <translation>&amp;Geändert innerhalb von:</translation>
    </message>
    <message>
        <source>Only entries changed within this time before the listing starts, or since this date</source>
        <translation>Nur Einträge, die in dieser Zeit vor dem Beginn der Auflistung oder seit diesem Datum geändert wurden</translation>
    </message>
    <message>
        <source>Such as: 2d, 36h, 2024-05-04</source>
        <translation>Etwa: 2d, 36h, 2024-05-04</translation>
    </message>
    <message>
        <source>Unknown Time</source>
        <translation>Unbekannte Zeitangabe</translation>
    </message>
    <message>
        <source>Please type a time such as 10min, 36h, 2d or 3weeks, or a date such as 2024-05-04 or 2024-05-04 09:07.</source>
        <translation>Bitte eine Zeitspanne wie 10min, 36h, 2d oder 3weeks eingeben oder ein Datum wie 2024-05-04 oder 2024-05-04 09:07.</translation>
    </message>
    <message>
        <source>Changed &amp;before:</source>
        <translation>Geändert v&amp;or:</translation>
    </message>
    <message>
        <source>Only entries changed longer than this before the listing starts, or before this date</source>
        <translation>Nur Einträge, die länger als diese Zeit vor dem Beginn der Auflistung oder vor diesem Datum geändert wurden</translation>
    </message>
    <message>
        <source>&amp;Columns after the name:</source>
        <translation>&amp;Spalten nach dem Namen:</translation>
    </message>
    <message>
        <source>Full Path</source>
        <translation>Vollständiger Pfad</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>Created</source>
        <translation>Erstellt</translation>
    </message>
    <message>
        <source>Accessed</source>
        <translation>Letzter Zugriff</translation>
    </message>
    <message>
        <source>Extension</source>
        <translation>Endung</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Owner</source>
        <translation>Eigentümer</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>Permissions</source>
        <translation>Rechte</translation>
    </message>
    <message>
        <source>Target</source>
        <translation>Ziel</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Einträge</translation>
    </message>
    <message>
        <source>&amp;Times:</source>
        <translation>&amp;Zeitangaben:</translation>
    </message>
    <message>
        <source>Date and time (2024-05-04 09:07)</source>
        <translation>Datum und Uhrzeit (2024-05-04 09:07)</translation>
    </message>
    <message>
        <source>Long ISO (2024-05-04 09:07, always &quot;:&quot;)</source>
        <translation>Langes ISO (2024-05-04 09:07, immer „:“)</translation>
    </message>
    <message>
        <source>Full ISO (2024-05-04 09:07:33.000000000 +0200)</source>
        <translation>Volles ISO (2024-05-04 09:07:33.000000000 +0200)</translation>
    </message>
    <message>
        <source>ISO 8601 (2024-05-04T09:07:33+02:00)</source>
        <translation>ISO 8601 (2024-05-04T09:07:33+02:00)</translation>
    </message>
    <message>
        <source>Choose how times are written, or type a format such as +%d.%m.%Y %H:%M</source>
        <translation>Wählen Sie, wie Zeitangaben geschrieben werden, oder geben Sie ein Format ein, etwa +%d.%m.%Y %H:%M</translation>
    </message>
    <message>
        <source>A format such as +%d.%m.%Y %H:%M</source>
        <translation>Ein Format wie +%d.%m.%Y %H:%M</translation>
    </message>
    <message>
        <source>Unknown Time Style</source>
        <translation>Unbekanntes Zeitformat</translation>
    </message>
    <message>
        <source>Please choose how times are written from the list in Columns, or type a format such as +%d.%m.%Y %H:%M.</source>
        <translation>Bitte wählen Sie unter „Spalten“ aus der Liste, wie Zeitangaben geschrieben werden, oder geben Sie ein Format ein, etwa +%d.%m.%Y %H:%M.</translation>
    </message>
    <message>
        <source>S&amp;izes:</source>
        <translation>&amp;Größen:</translation>
    </message>
    <message>
        <source>Bytes (1234567)</source>
        <translation>Bytes (1234567)</translation>
    </message>
    <message>
        <source>Human-readable (1.2M, powers of 1024)</source>
        <translation>Gut lesbar (1,2M, Potenzen von 1024)</translation>
    </message>
    <message>
        <source>SI (1.3M, powers of 1000)</source>
        <translation>SI (1,3M, Potenzen von 1000)</translation>
    </message>
    <message>
        <source>Unknown Size Style</source>
        <translation>Unbekanntes Größenformat</translation>
    </message>
    <message>
        <source>Please choose how sizes are written from the list in Columns.</source>
        <translation>Bitte wählen Sie unter „Spalten“ aus der Liste, wie Größen geschrieben werden.</translation>
    </message>
    <message>
        <source>Include a &amp;header line in Copy and Save</source>
        <translation>Beim Kopieren und Speichern eine &amp;Kopfzeile voranstellen</translation>
    </message>
    <message>
        <source>Incl&amp;ude hidden entries (names starting with &quot;.&quot;)</source>
        <translation>&amp;Versteckte Einträge einbeziehen (Namen, die mit „.“ beginnen)</translation>
    </message>
    <message>
        <source>Ent&amp;ry type:</source>
        <translation>Dateia&amp;rt:</translation>
    </message>
    <message>
        <source>Such as: 1y, 30d, 2024-01-01</source>
        <translation>Etwa: 1y, 30d, 2024-01-01</translation>
    </message>
</context>
<context>
    <name>tavrin</name>
    <message>
        <source>unrecognized option &apos;%1&apos;</source>
        <translation>unbekannte Option „%1“</translation>
    </message>
    <message>
        <source>Lists the contents of a folder as plain text, in a window.
Usage: %1 [OPTIONS] [FOLDER]

  FOLDER          the folder to list at once, as if chosen and listed
  -h, --help      print this help and exit
  -V, --version   print the version and exit

The toolkit&apos;s own options, such as -platform xcb, are accepted too.
Without a display, tavrin-list lists folders on the command line.
Exit status: 0 when the window was closed, 1 when no display could be
reached, 2 for a usage error.</source>
        <translation>Listet den Inhalt eines Ordners als reinen Text in einem Fenster auf.
Aufruf: %1 [OPTIONEN] [ORDNER]

  ORDNER          der sofort aufzulistende Ordner, wie ausgewählt und aufgelistet
  -h, --help      diese Hilfe ausgeben und beenden
  -V, --version   die Version ausgeben und beenden

Die eigenen Optionen des Toolkits, etwa -platform xcb, werden ebenfalls angenommen.
Ohne Anzeige listet tavrin-list Ordner auf der Befehlszeile auf.
Rückgabewert: 0, wenn das Fenster geschlossen wurde, 1, wenn keine Anzeige
erreichbar war, 2 bei einem Aufruffehler.</translation>
    </message>
    <message>
        <source>only one folder can be given</source>
        <translation>es kann nur ein Ordner angegeben werden</translation>
    </message>
    <message>
        <source>platform &quot;%1&quot; from QT_QPA_PLATFORM did not start</source>
        <translation>die Plattform „%1“ aus QT_QPA_PLATFORM ließ sich nicht starten</translation>
    </message>
    <message>
        <source>neither DISPLAY nor WAYLAND_DISPLAY is set</source>
        <translation>weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt</translation>
    </message>
    <message>
        <source>none answers at WAYLAND_DISPLAY=%1 or DISPLAY=%2</source>
        <translation>weder unter WAYLAND_DISPLAY=%1 noch unter DISPLAY=%2 antwortet eine</translation>
    </message>
    <message>
        <source>none answers at WAYLAND_DISPLAY=%1</source>
        <translation>unter WAYLAND_DISPLAY=%1 antwortet keine</translation>
    </message>
    <message>
        <source>none answers at DISPLAY=%1</source>
        <translation>unter DISPLAY=%1 antwortet keine</translation>
    </message>
    <message>
        <source>%1: cannot connect to a display (%2); tavrin-list lists folders without one</source>
        <translation>%1: keine Verbindung zu einer Anzeige möglich (%2); tavrin-list listet Ordner auch ohne Anzeige auf</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>Weitere Informationen mit „%1 --help“.</translation>
    </message>
    <message>
        <source>%1: cannot open the window: the system gives it no more threads (%2)</source>
        <translation>%1: Das Fenster kann nicht geöffnet werden: Das System stellt keine weiteren Threads bereit (%2)</translation>
    </message>
    <message>
        <source>%1: cannot open the window: too few file descriptors allowed (ulimit -n is %2; it needs at least %3)</source>
        <translation>%1: Das Fenster kann nicht geöffnet werden: Es sind zu wenige Dateideskriptoren erlaubt (ulimit -n ist %2; nötig sind mindestens %3)</translation>
    </message>
    <message>
        <source>%1: cannot open the window: not enough address space (ulimit -v is %2; it needs at least %3)</source>
        <translation>%1: Das Fenster kann nicht geöffnet werden: Der Adressraum reicht nicht aus (ulimit -v ist %2; nötig sind mindestens %3)</translation>
    </message>
</context>
<context>
    <name>tavrin::ColumnHeader</name>
    <message>
        <source>&amp;Fit Column</source>
        <translation>&amp;Spaltenbreite anpassen</translation>
    </message>
    <message>
        <source>Fit &amp;All Columns</source>
        <translation>&amp;Alle Spaltenbreiten anpassen</translation>
    </message>
    <message>
        <source>Columns of the listing</source>
        <translation>Spalten der Auflistung</translation>
    </message>
    <message>
        <source>Fit Column &amp;Widths</source>
        <translation>Spalten&amp;breiten anpassen</translation>
    </message>
</context>
<context>
    <name>tavrin::ColumnsDialog</name>
    <message>
        <source>Columns</source>
        <translation>Spalten</translation>
    </message>
    <message>
        <source>Move &amp;Up</source>
        <translation>Nach &amp;oben</translation>
    </message>
    <message>
        <source>Move &amp;Down</source>
        <translation>Nach &amp;unten</translation>
    </message>
    <message>
        <source>C&amp;olumns…</source>
        <translation>Spa&amp;lten …</translation>
    </message>
</context>
<context>
    <name>tavrin::FilterDialog</name>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Filte&amp;r…</source>
        <translation>Filte&amp;r …</translation>
    </message>
</context>
<context>
    <name>tavrin::ListingCommands</name>
    <message>
        <source>&amp;Export as PDF…</source>
        <translation>Als PDF &amp;exportieren …</translation>
    </message>
    <message>
        <source>&amp;Print…</source>
        <translation>&amp;Drucken …</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Stop saving or printing (Esc)</source>
        <translation>Speichern oder Drucken abbrechen (Esc)</translation>
    </message>
    <message>
        <source>Export as PDF</source>
        <translation>Als PDF exportieren</translation>
    </message>
    <message>
        <source>Exporting &quot;%1&quot;…</source>
        <translation>„%1“ wird exportiert …</translation>
    </message>
    <message>
        <source>Saving &quot;%1&quot;…</source>
        <translation>„%1“ wird gespeichert …</translation>
    </message>
    <message>
        <source>Listing of %1</source>
        <translation>Auflistung von %1</translation>
    </message>
    <message>
        <source>Printing on &quot;%1&quot;…</source>
        <translation>Drucken auf „%1“ …</translation>
    </message>
    <message>
        <source>Saving &quot;%1&quot;… %2%</source>
        <translation>„%1“ wird gespeichert … %2 %</translation>
    </message>
    <message>
        <source>Exporting &quot;%1&quot;… page %2 of %3</source>
        <translation>„%1“ wird exportiert … Seite %2 von %3</translation>
    </message>
    <message>
        <source>Printing on &quot;%1&quot;… page %2 of %3</source>
        <translation>Drucken auf „%1“ … Seite %2 von %3</translation>
    </message>
    <message>
        <source>Listing printed on &quot;%1&quot;</source>
        <translation>Auflistung auf „%1“ gedruckt</translation>
    </message>
    <message>
        <source>PDF saved to &quot;%1&quot;</source>
        <translation>PDF unter „%1“ gespeichert</translation>
    </message>
    <message>
        <source>Listing saved to &quot;%1&quot;</source>
        <translation>Auflistung unter „%1“ gespeichert</translation>
    </message>
    <message>
        <source>Printing cancelled</source>
        <translation>Drucken abgebrochen</translation>
    </message>
    <message>
        <source>Cancelled: nothing was written to &quot;%1&quot;</source>
        <translation>Abgebrochen: In „%1“ wurde nichts geschrieben</translation>
    </message>
    <message>
        <source>The listing was not printed</source>
        <translation>Die Auflistung wurde nicht gedruckt</translation>
    </message>
    <message>
        <source>Print Failed</source>
        <translation>Drucken fehlgeschlagen</translation>
    </message>
    <message>
        <source>The listing could not be printed on &quot;%1&quot;.<byte value="xd"/>
<byte value="xd"/>
%2</source>
        <translation>Die Auflistung konnte nicht auf „%1“ gedruckt werden.<byte value="xd"/>
<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>The listing was not saved</source>
        <translation>Die Auflistung wurde nicht gespeichert</translation>
    </message>
    <message>
        <source>The lines shown have now been copied to the clipboard.</source>
        <translation>Die gezeigten Zeilen wurden in die Zwischenablage kopiert.</translation>
    </message>
    <message>
        <source>&amp;Save Shown Lines As…</source>
        <translation>Gezeigte Zeilen speichern &amp;unter …</translation>
    </message>
    <message>
        <source>&amp;Export Shown Lines as PDF…</source>
        <translation>Gezeigte Zeilen als PDF &amp;exportieren …</translation>
    </message>
    <message>
        <source>&amp;Print Shown Lines…</source>
        <translation>Gezeigte Zeilen &amp;drucken …</translation>
    </message>
    <message>
        <source>Save Shown Lines As</source>
        <translation>Gezeigte Zeilen speichern unter</translation>
    </message>
</context>
<context>
    <name>tavrin::ListingSession</name>
    <message>
        <source>Out of memory.</source>
        <translation>Nicht genügend Arbeitsspeicher.</translation>
    </message>
    <message>
        <source>Listing Not Started</source>
        <translation>Auflistung nicht gestartet</translation>
    </message>
    <message>
        <source>The listing could not be started: %1</source>
        <translation>Die Auflistung konnte nicht gestartet werden: %1</translation>
    </message>
    <message>
        <source>Listing Stopped</source>
        <translation>Auflistung abgebrochen</translation>
    </message>
    <message>
        <source>The listing was stopped before it was complete.</source>
        <translation>Die Auflistung wurde abgebrochen, bevor sie vollständig war.</translation>
    </message>
    <message>
        <source>Unknown Folder</source>
        <translation>Unbekannter Ordner</translation>
    </message>
    <message>
        <source>Listing Complete</source>
        <translation>Auflistung abgeschlossen</translation>
    </message>
    <message>
        <source>Listing of the selected folder is now complete.</source>
        <translation>Die Auflistung des ausgewählten Ordners ist abgeschlossen.</translation>
    </message>
    <message>
        <source>The listing is incomplete because memory ran out.</source>
        <translation>Die Auflistung ist unvollständig, weil der Arbeitsspeicher nicht ausreichte.</translation>
    </message>
    <message>
        <source>The listing is incomplete.</source>
        <translation>Die Auflistung ist unvollständig.</translation>
    </message>
    <message>
        <source>Opening…</source>
        <translation>Wird geöffnet …</translation>
    </message>
    <message>
        <source>the current folder cannot be found</source>
        <translation>der aktuelle Ordner ist nicht auffindbar</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: %2</source>
        <translation>„%1“: %2</translation>
    </message>
    <message>
        <source>Listing stopped while the folder was being opened: nothing listed</source>
        <translation>Auflistung beim Öffnen des Ordners abgebrochen: nichts aufgelistet</translation>
    </message>
    <message>
        <source>The listing was stopped while the folder was being opened: nothing was listed.</source>
        <translation>Die Auflistung wurde abgebrochen, während der Ordner geöffnet wurde: Es wurde nichts aufgelistet.</translation>
    </message>
    <message>
        <source>Listing failed: nothing listed</source>
        <translation>Auflistung fehlgeschlagen: nichts aufgelistet</translation>
    </message>
    <message>
        <source>Nothing was listed because memory ran out.</source>
        <translation>Es wurde nichts aufgelistet, weil der Arbeitsspeicher nicht ausreichte.</translation>
    </message>
    <message>
        <source>Nothing was listed.</source>
        <translation>Es wurde nichts aufgelistet.</translation>
    </message>
    <message>
        <source>Unable to locate the selected directory!<byte value="xd"/>
%1<byte value="xd"/>
<byte value="xd"/>
Please choose again.</source>
        <translation>Der ausgewählte Ordner wurde nicht gefunden!<byte value="xd"/>
%1<byte value="xd"/>
<byte value="xd"/>
Bitte wählen Sie erneut.</translation>
    </message>
    <message numerus="yes">
        <source>Listing… %Ln entries</source>
        <translation>
            <numerusform>Auflistung läuft … %Ln Eintrag</numerusform>
            <numerusform>Auflistung läuft … %Ln Einträge</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tavrin::SaveDialog</name>
    <message>
        <source>&amp;Folder:</source>
        <translation>&amp;Ordner:</translation>
    </message>
    <message>
        <source>Parent folder (Alt+Up)</source>
        <translation>Übergeordneter Ordner (Alt+Pfeil nach oben)</translation>
    </message>
    <message>
        <source>Parent folder</source>
        <translation>Übergeordneter Ordner</translation>
    </message>
    <message>
        <source>Entries of the folder</source>
        <translation>Einträge des Ordners</translation>
    </message>
    <message>
        <source>File &amp;name:</source>
        <translation>Datei&amp;name:</translation>
    </message>
    <message>
        <source>&amp;Type:</source>
        <translation>&amp;Typ:</translation>
    </message>
    <message>
        <source>Reading the folder…</source>
        <translation>Der Ordner wird gelesen …</translation>
    </message>
    <message>
        <source>This folder cannot be read: %1</source>
        <translation>Dieser Ordner kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>Checking &quot;%1&quot;…</source>
        <translation>„%1“ wird geprüft …</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a link to &quot;%2&quot;, which already exists.<byte value="xd"/>
<byte value="xd"/>
Replace &quot;%2&quot;?</source>
        <translation>„%1“ ist eine Verknüpfung auf „%2“, und diese Datei gibt es bereits.<byte value="xd"/>
<byte value="xd"/>
„%2“ ersetzen?</translation>
    </message>
    <message>
        <source>&quot;%1&quot; already exists.<byte value="xd"/>
<byte value="xd"/>
Replace it?</source>
        <translation>„%1“ gibt es bereits.<byte value="xd"/>
<byte value="xd"/>
Ersetzen?</translation>
    </message>
    <message>
        <source>Replace File?</source>
        <translation>Datei ersetzen?</translation>
    </message>
    <message>
        <source>Cannot Save</source>
        <translation>Speichern nicht möglich</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be written.<byte value="xd"/>
<byte value="xd"/>
%2</source>
        <translation>In „%1“ kann nicht geschrieben werden.<byte value="xd"/>
<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>Begin with a &amp;byte order mark (Excel reads UTF-8 by it)</source>
        <translation>Mit einer &amp;Bytereihenfolge-Markierung beginnen (an ihr erkennt Excel UTF-8)</translation>
    </message>
    <message>
        <source>&amp;Protect cells from being read as formulas (a &apos; before =, +, - and @)</source>
        <translation>&amp;Zellen nicht als Formeln lesen lassen (ein &apos; vor =, +, - und @)</translation>
    </message>
    <message numerus="yes">
        <source>%Ln more entries are not shown.</source>
        <translation>
            <numerusform>%Ln weiterer Eintrag wird nicht angezeigt.</numerusform>
            <numerusform>%Ln weitere Einträge werden nicht angezeigt.</numerusform>
        </translation>
    </message>
</context>
</TS>
