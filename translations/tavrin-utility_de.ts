<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>OutputView</name>
    <message>
        <source>&amp;Save Listing As…</source>
        <translation>Auflistung speichern &amp;unter …</translation>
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
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Alles auswählen</translation>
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
        <source>Select Folder To List</source>
        <translation>Aufzulistenden Ordner auswählen</translation>
    </message>
    <message>
        <source>Choose A Folder</source>
        <translation>Ordner auswählen</translation>
    </message>
    <message>
        <source>Please choose a folder first.</source>
        <translation>Bitte wählen Sie zuerst einen Ordner aus.</translation>
    </message>
    <message>
        <source>Unknown Folder</source>
        <translation>Unbekannter Ordner</translation>
    </message>
    <message>
        <source>Unable to locate the selected directory!<byte value="xd"/>
<byte value="xd"/>
Please choose again.</source>
        <translation>Der ausgewählte Ordner wurde nicht gefunden!<byte value="xd"/>
<byte value="xd"/>
Bitte wählen Sie erneut.</translation>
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
        <source>S&amp;top</source>
        <translation>&amp;Stopp</translation>
    </message>
    <message>
        <source>Stop the listing</source>
        <translation>Die Auflistung abbrechen</translation>
    </message>
    <message>
        <source>Listing… %1 entries</source>
        <translation>Auflistung läuft … %1 Einträge</translation>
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
        <source>&amp;Show:</source>
        <translation>An&amp;zeigen:</translation>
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
        <source>Scan Sub-&amp;folders</source>
        <translation>&amp;Unterordner durchsuchen</translation>
    </message>
    <message>
        <source>Please choose a directory to list</source>
        <translation>Bitte wählen Sie einen Ordner zum Auflisten aus</translation>
    </message>
</context>
<context>
    <name>tavrin</name>
    <message>
        <source>unrecognised option &apos;%1&apos;</source>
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
        <source>try &apos;%1 --help&apos; for more information</source>
        <translation>„%1 --help“ gibt weitere Informationen</translation>
    </message>
</context>
</TS>
