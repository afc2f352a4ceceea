<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="cs" sourcelanguage="en">
<context>
    <name>CommandLine</name>
    <message>
        <source>Displays this help.</source>
        <translation>Zobrazí tuto nápovědu.</translation>
    </message>
    <message>
        <source>Displays version information.</source>
        <translation>Zobrazí informace o verzi.</translation>
    </message>
    <message>
        <source>NUMBER</source>
        <translation>ČÍSLO</translation>
    </message>
    <message>
        <source>A telephone number or a tel: link, such as tel:555-0123.</source>
        <translation>Telefonní číslo nebo odkaz tel:, například tel:555-0123.</translation>
    </message>
    <message>
        <source>[NUMBER]</source>
        <translation>[ČÍSLO]</translation>
    </message>
    <message>
        <source>The running Kalvoro did not take the request; try again.</source>
        <translation>Spuštěný Kalvoro požadavek nepřevzal; zkuste to znovu.</translation>
    </message>
    <message>
        <source>Give one number at most.</source>
        <translation>Zadejte nejvýše jedno číslo.</translation>
    </message>
    <message>
        <source>Not a number to dial: %1</source>
        <translation>Toto není číslo k vytočení: %1</translation>
    </message>
    <message>
        <source>Dials SEQUENCE without a window and ends when its last tone has been heard. SEQUENCE holds 0-9, A-D, * and # (or +) as on the keypad, and a comma for a one-second pause.</source>
        <translation>Vytočí SEKVENCI bez okna a skončí, až zazní její poslední tón. SEKVENCE obsahuje 0-9, A-D, * a # (nebo +) jako na klávesnici a čárku pro sekundovou pauzu.</translation>
    </message>
    <message>
        <source>SEQUENCE</source>
        <translation>SEKVENCE</translation>
    </message>
    <message>
        <source>Writes what --send would play to FILE (a 48 kHz mono 16-bit WAV file) instead of playing it; the SEQUENCE follows FILE.</source>
        <translation>Zapíše do SOUBORU (WAV 48 kHz, mono, 16 bitů) to, co by --send přehrál, místo aby to přehrál; SEKVENCE následuje za SOUBOREM.</translation>
    </message>
    <message>
        <source>FILE</source>
        <translation>SOUBOR</translation>
    </message>
    <message>
        <source>The step from one tone to the next for --send and --wav, in tens of milliseconds: 15 to 25 (default 18).</source>
        <translation>Nastaví krok od jednoho tónu k dalšímu pro --send a --wav v desítkách milisekund: 15 až 25 (výchozí 18).</translation>
    </message>
    <message>
        <source>N</source>
        <translation>N</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 potřebuje hodnotu</translation>
    </message>
    <message>
        <source>Unknown option: %1</source>
        <translation>Neznámá volba: %1</translation>
    </message>
    <message>
        <source>The delay is a whole number from 15 to 25 (tens of milliseconds), not %1</source>
        <translation>Prodleva je celé číslo od 15 do 25 (desítky milisekund), ne %1</translation>
    </message>
    <message>
        <source>Cannot dial &quot;%1&quot;, character %2 of the sequence</source>
        <translation>Nelze vytočit „%1“, znak %2 sekvence</translation>
    </message>
    <message>
        <source>The sequence has no tone to dial</source>
        <translation>Sekvence neobsahuje žádný tón k vytočení</translation>
    </message>
    <message>
        <source>The sequence is longer than %1 characters</source>
        <translation>Sekvence je delší než %1 znaků</translation>
    </message>
    <message>
        <source>Give --send or --wav, not both</source>
        <translation>Zadejte --send, nebo --wav, ne obojí</translation>
    </message>
    <message>
        <source>--delay goes with --send or --wav</source>
        <translation>--delay patří k --send nebo --wav</translation>
    </message>
    <message>
        <source>Unexpected argument: %1</source>
        <translation>Nečekaný argument: %1</translation>
    </message>
    <message>
        <source>--wav needs a FILE and a SEQUENCE</source>
        <translation>--wav potřebuje SOUBOR a SEKVENCI</translation>
    </message>
    <message>
        <source>Cannot read the tone file %1</source>
        <translation>Nelze přečíst soubor tónu %1</translation>
    </message>
    <message>
        <source>--list-devices goes alone, without --send, --wav or --delay</source>
        <translation>--list-devices se zadává samotné, bez --send, --wav nebo --delay</translation>
    </message>
    <message>
        <source>A touch-tone (DTMF) dialer. Starts with NUMBER in its display, ready to dial with RE/DIAL or Enter. When Kalvoro is already running, the number goes to its window instead. With --send or --wav it dials without a window and ends with status 0 when done, or 1 with the reason on stderr. Right click the window, or press F2, for its Settings.</source>
        <translation>Tónová (DTMF) volba telefonních čísel. Spustí se s ČÍSLEM na displeji, připraveným k vytočení tlačítkem VOLAT nebo klávesou Enter. Pokud už Kalvoro běží, dostane číslo jeho okno. S --send nebo --wav vytáčí bez okna a skončí se stavem 0, když je hotovo, jinak se stavem 1 a důvodem na standardním chybovém výstupu. Nastavení otevře pravé tlačítko myši na okně nebo klávesa F2.</translation>
    </message>
    <message>
        <source>Plays the tones on the output device NAME for this run (an id that --list-devices prints) instead of the one chosen in Settings.</source>
        <translation>Přehraje tóny pro tento běh na výstupním zařízení NÁZEV (označení, které vypíše --list-devices) místo zařízení zvoleného v Nastavení.</translation>
    </message>
    <message>
        <source>NAME</source>
        <translation>NÁZEV</translation>
    </message>
    <message>
        <source>Prints the output devices, one a line: the NAME for --device, a tab and its description.</source>
        <translation>Vypíše výstupní zařízení, jedno na řádek: NÁZEV pro --device, tabulátor a jeho popis.</translation>
    </message>
    <message>
        <source>The output devices cannot be listed now</source>
        <translation>Výstupní zařízení teď nelze vypsat</translation>
    </message>
    <message>
        <source>Not a way to key the radio: %1 (give rigctld:HOST:PORT, hamlib:MODEL:PORT, rts:PORT, dtr:PORT, cm108:DEVICE[:GPIO] or none)</source>
        <translation>Takto rádio klíčovat nelze: %1 (zadejte rigctld:POČÍTAČ:PORT, hamlib:MODEL:PORT, rts:PORT, dtr:PORT, cm108:ZAŘÍZENÍ[:GPIO] nebo none)</translation>
    </message>
    <message>
        <source>The lead-in is a whole number from 0 to 2000 (ms), not %1</source>
        <translation>Náběh je celé číslo od 0 do 2000 (ms), ne %1</translation>
    </message>
    <message>
        <source>The tail is a whole number from 0 to 2000 (ms), not %1</source>
        <translation>Doběh je celé číslo od 0 do 2000 (ms), ne %1</translation>
    </message>
    <message>
        <source>The transmit time-out is a whole number from 1 to 600 (s), not %1</source>
        <translation>Časový limit vysílání je celé číslo od 1 do 600 (s), ne %1</translation>
    </message>
    <message>
        <source>The radio is keyed only with --send or the window</source>
        <translation>Rádio se klíčuje jen s --send nebo z okna</translation>
    </message>
    <message>
        <source>Keys the radio around every pass, for this run: rigctld:HOST:PORT (a running rigctld), hamlib:MODEL:PORT (a rig by its Hamlib model number), rts:PORT or dtr:PORT (a serial port&apos;s line), cm108:DEVICE[:GPIO] (a CM108 adapter), or none.</source>
        <translation>Klíčuje rádio kolem každé volby, pro toto spuštění: rigctld:POČÍTAČ:PORT (běžící rigctld), hamlib:MODEL:PORT (rádio podle čísla modelu v Hamlibu), rts:PORT nebo dtr:PORT (linka sériového portu), cm108:ZAŘÍZENÍ[:GPIO] (adaptér CM108) nebo none.</translation>
    </message>
    <message>
        <source>METHOD</source>
        <translation>ZPŮSOB</translation>
    </message>
    <message>
        <source>The serial line keys the radio when low.</source>
        <translation>Sériová linka klíčuje rádio v nízké úrovni.</translation>
    </message>
    <message>
        <source>Keys the radio MS milliseconds before the first tone: 0 to 2000 (default 300).</source>
        <translation>Zaklíčuje rádio MS milisekund před prvním tónem: 0 až 2000 (výchozí 300).</translation>
    </message>
    <message>
        <source>MS</source>
        <translation>MS</translation>
    </message>
    <message>
        <source>Releases the radio MS milliseconds after the last tone was heard: 0 to 2000 (default 100).</source>
        <translation>Uvolní rádio MS milisekund poté, co dozněl poslední tón: 0 až 2000 (výchozí 100).</translation>
    </message>
    <message>
        <source>Never keys the radio longer than S seconds at a stretch: 1 to 600 (default 60).</source>
        <translation>Nikdy neklíčuje rádio déle než S sekund v kuse: 1 až 600 (výchozí 60).</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
</context>
<context>
    <name>Radio</name>
    <message>
        <source>The radio could not be keyed: %1</source>
        <translation>Rádio nelze zaklíčovat: %1</translation>
    </message>
    <message>
        <source>Transmit time-out: the radio was released after %1 s</source>
        <translation>Časový limit vysílání: rádio bylo uvolněno po %1 s</translation>
    </message>
    <message>
        <source>Released the radio a crashed run left keyed: %1</source>
        <translation>Uvolněno rádio, které zaklíčované zanechal spadlý běh: %1</translation>
    </message>
    <message>
        <source>%1 (transmitting)</source>
        <translation>%1 (vysílá)</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>Unknown failure</source>
        <translation>Neznámá chyba</translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation>Nelze zapisovat do %1</translation>
    </message>
    <message>
        <source>The name cannot be written in this file&apos;s Windows-1250 encoding</source>
        <translation>Jméno nelze zapsat v kódování Windows-1250, které tento soubor používá</translation>
    </message>
    <message>
        <source>Unable to store an empty name</source>
        <translation>Prázdné jméno nelze uložit</translation>
    </message>
    <message>
        <source>Unable to store a name containing &quot;=&quot;</source>
        <translation>Jméno obsahující „=“ nelze uložit</translation>
    </message>
    <message>
        <source>Unable to store a name starting with &quot;[&quot;</source>
        <translation>Jméno začínající znakem „[“ nelze uložit</translation>
    </message>
    <message>
        <source>Unable to store a name starting with &quot;;&quot;</source>
        <translation>Jméno začínající znakem „;“ nelze uložit</translation>
    </message>
    <message>
        <source>Unable to store a name containing a line break</source>
        <translation>Jméno obsahující konec řádku nelze uložit</translation>
    </message>
    <message>
        <source>Unable to store a number containing a line break</source>
        <translation>Číslo obsahující konec řádku nelze uložit</translation>
    </message>
    <message>
        <source>Another change to %1 has not ended; nothing was changed. Try again in a moment</source>
        <translation>Jiná změna souboru %1 dosud neskončila; nic nebylo změněno. Zkuste to za chvíli znovu</translation>
    </message>
    <message>
        <source>%1 is not a phone book: it is not an ordinary file</source>
        <translation>%1 není telefonní seznam: není to obyčejný soubor</translation>
    </message>
    <message>
        <source>%1 is not a phone book: it is larger than 4 MiB</source>
        <translation>%1 není telefonní seznam: je větší než 4 MiB</translation>
    </message>
    <message>
        <source>%1 is reached through another user&apos;s link, or leads to another user&apos;s file; Kalvoro does not follow such a link</source>
        <translation>%1 vede přes odkaz jiného uživatele nebo na soubor jiného uživatele; takový odkaz Kalvoro nenásleduje</translation>
    </message>
    <message>
        <source>The program&apos;s folder cannot be written to, so the phone book is now kept here: %1</source>
        <translation>Do složky programu nelze zapisovat, telefonní seznam je proto nyní uložen zde: %1</translation>
    </message>
    <message>
        <source>no PulseAudio or PipeWire sound server is running</source>
        <translation>neběží žádný zvukový server PulseAudio ani PipeWire</translation>
    </message>
    <message>
        <source>PipeWire is running, but its PulseAudio service (pipewire-pulse) is not</source>
        <translation>PipeWire běží, ale jeho služba PulseAudio (pipewire-pulse) neběží</translation>
    </message>
    <message>
        <source>the sound server does not answer</source>
        <translation>zvukový server neodpovídá</translation>
    </message>
    <message>
        <source>the sound output was lost</source>
        <translation>zvukový výstup se ztratil</translation>
    </message>
    <message>
        <source>unknown reason</source>
        <translation>neznámý důvod</translation>
    </message>
    <message>
        <source>No sound output: %1</source>
        <translation>Žádný zvukový výstup: %1</translation>
    </message>
    <message>
        <source>The settings file %1 cannot be read; Kalvoro starts with its default settings</source>
        <translation>Soubor nastavení %1 nelze přečíst; Kalvoro začíná s výchozím nastavením</translation>
    </message>
    <message>
        <source>The settings file %1 is not one Kalvoro can read (line %2); Kalvoro starts with its default settings</source>
        <translation>Soubor nastavení %1 Kalvoro neumí přečíst (řádek %2); Kalvoro začíná s výchozím nastavením</translation>
    </message>
    <message>
        <source>The setting %1 cannot be stored as it is</source>
        <translation>Nastavení %1 nelze uložit tak, jak je</translation>
    </message>
    <message>
        <source>The output device %1 is not connected; the tones go to the system default until it is back</source>
        <translation>Výstupní zařízení %1 není připojeno; tóny jdou do výchozího zařízení systému, dokud se nevrátí</translation>
    </message>
    <message>
        <source>No sound output: the output device %1 is not connected</source>
        <translation>Žádný zvukový výstup: výstupní zařízení %1 není připojeno</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>Nastavení</translation>
    </message>
    <message>
        <source>Settings pages</source>
        <translation>Stránky nastavení</translation>
    </message>
    <message>
        <source>Sound</source>
        <translation>Zvuk</translation>
    </message>
    <message>
        <source>&amp;Output device for the tones:</source>
        <translation>Výstupní zařízení pr&amp;o tóny:</translation>
    </message>
    <message>
        <source>Output device</source>
        <translation>Výstupní zařízení</translation>
    </message>
    <message>
        <source>Device list</source>
        <translation>Seznam zařízení</translation>
    </message>
    <message>
        <source>System default (follows changes)</source>
        <translation>Výchozí zařízení systému (sleduje změny)</translation>
    </message>
    <message>
        <source>%1 (not connected)</source>
        <translation>%1 (nepřipojeno)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Zrušit</translation>
    </message>
    <message>
        <source>Looking for output devices...</source>
        <translation>Hledám výstupní zařízení...</translation>
    </message>
    <message>
        <source>The output devices cannot be listed now; the system default still works.</source>
        <translation>Výstupní zařízení teď nelze vypsat; výchozí zařízení systému funguje dál.</translation>
    </message>
</context>
<context>
    <name>TfrmEdit</name>
    <message>
        <source>Memory item</source>
        <translation>Položka paměti</translation>
    </message>
    <message>
        <source>QRA</source>
        <translation>QRA</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Číslo</translation>
    </message>
    <message>
        <source>O&amp;k</source>
        <translation>O&amp;K</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Zrušit</translation>
    </message>
</context>
<context>
    <name>TfrmMain</name>
    <message>
        <source>Kalvoro</source>
        <translation>Kalvoro</translation>
    </message>
    <message>
        <source>Direct ON / OFF</source>
        <translation>Přímá volba zap. / vyp.</translation>
    </message>
    <message>
        <source>Direct mode</source>
        <translation>Přímá volba</translation>
    </message>
    <message>
        <source>Number to dial</source>
        <translation>Číslo k vytočení</translation>
    </message>
    <message>
        <source>Delay</source>
        <translation>Prodleva</translation>
    </message>
    <message>
        <source>18ms</source>
        <translation>18ms</translation>
    </message>
    <message>
        <source>One</source>
        <translation>Jedna</translation>
    </message>
    <message>
        <source>Two</source>
        <translation>Dva</translation>
    </message>
    <message>
        <source>Three</source>
        <translation>Tři</translation>
    </message>
    <message>
        <source>Four</source>
        <translation>Čtyři</translation>
    </message>
    <message>
        <source>Five</source>
        <translation>Pět</translation>
    </message>
    <message>
        <source>Six</source>
        <translation>Šest</translation>
    </message>
    <message>
        <source>Seven</source>
        <translation>Sedm</translation>
    </message>
    <message>
        <source>Eight</source>
        <translation>Osm</translation>
    </message>
    <message>
        <source>Nine</source>
        <translation>Devět</translation>
    </message>
    <message>
        <source>Star</source>
        <translation>Hvězdička</translation>
    </message>
    <message>
        <source>Zero</source>
        <translation>Nula</translation>
    </message>
    <message>
        <source>Hash</source>
        <translation>Mřížka</translation>
    </message>
    <message>
        <source>Dial / Redial</source>
        <translation>Vytočit / vytočit znovu</translation>
    </message>
    <message>
        <source>Dial or redial</source>
        <translation>Vytočit nebo vytočit znovu</translation>
    </message>
    <message>
        <source>RE/DIAL</source>
        <translation>VOLAT</translation>
    </message>
    <message>
        <source>Clear display</source>
        <translation>Smazat displej</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Smazat</translation>
    </message>
    <message>
        <source>CLEAR</source>
        <translation>SMAZAT</translation>
    </message>
    <message>
        <source>Dial directly from keyboard</source>
        <translation>Vytáčet přímo z klávesnice</translation>
    </message>
    <message>
        <source>Direct</source>
        <translation>Přímo</translation>
    </message>
    <message>
        <source>DIRECT</source>
        <translation>PŘÍMO</translation>
    </message>
    <message>
        <source>Dial from Memory</source>
        <translation>Vytočit z paměti</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>Paměť</translation>
    </message>
    <message>
        <source>MEMORY</source>
        <translation>PAMĚŤ</translation>
    </message>
    <message>
        <source>Double click for the About</source>
        <translation>Dvojklikem zobrazíte informace o programu</translation>
    </message>
    <message>
        <source>Delay between tones</source>
        <translation>Prodleva mezi tóny</translation>
    </message>
    <message>
        <source>Kalvoro %1

A touch-tone (DTMF) dialer: type or click a number and it is dialed as the tones of its keys.

Licence: GPL-3.0-or-later (the GNU General Public License, version 3 or any later version). Its text: %2</source>
        <translation>Kalvoro %1

Tónová (DTMF) volba telefonních čísel: napište nebo naklikejte číslo a program ho vytočí tóny jeho kláves.

Licence: GPL-3.0-or-later (GNU General Public License, verze 3 nebo kterákoli pozdější). Její text: %2</translation>
    </message>
    <message>
        <source>Window menu</source>
        <translation>Nabídka okna</translation>
    </message>
    <message>
        <source>&amp;Settings...</source>
        <translation>Na&amp;stavení...</translation>
    </message>
</context>
<context>
    <name>TfrmMem</name>
    <message>
        <source>Memory</source>
        <translation>Paměť</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Přidat</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Upravit</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Smazat</translation>
    </message>
    <message>
        <source>List index out of bounds</source>
        <translation>Index seznamu je mimo rozsah</translation>
    </message>
    <message>
        <source>Delete %1?</source>
        <translation>Smazat položku „%1“?</translation>
    </message>
</context>
</TS>
