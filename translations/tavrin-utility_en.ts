<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>FindBar</name>
    <message numerus="yes">
        <source>%1 of %Ln matches</source>
        <translation>
            <numerusform>%1 of %Ln match</numerusform>
            <numerusform>%1 of %Ln matches</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln matches</source>
        <translation>
            <numerusform>%Ln match</numerusform>
            <numerusform>%Ln matches</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %Ln lines</source>
        <translation>
            <numerusform>%1 of %Ln line</numerusform>
            <numerusform>%1 of %Ln lines</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ListingSummary</name>
    <message numerus="yes">
        <source>%Ln entries listed</source>
        <translation>
            <numerusform>%Ln entry listed</numerusform>
            <numerusform>%Ln entries listed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Listing stopped: %Ln entries</source>
        <translation>
            <numerusform>Listing stopped: %Ln entry</numerusform>
            <numerusform>Listing stopped: %Ln entries</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %Ln folders could not be read</source>
        <translation>
            <numerusform>, %Ln folder could not be read</numerusform>
            <numerusform>, %Ln folders could not be read</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %Ln entries could not be accessed</source>
        <translation>
            <numerusform>, %Ln entry could not be accessed</numerusform>
            <numerusform>, %Ln entries could not be accessed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>…and %Ln more</source>
        <translation>
            <numerusform>…and %Ln more</numerusform>
            <numerusform>…and %Ln more</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TtavForm1</name>
    <message numerus="yes">
        <source>%Ln entries copied to the clipboard</source>
        <translation>
            <numerusform>%Ln entry copied to the clipboard</numerusform>
            <numerusform>%Ln entries copied to the clipboard</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tavrin::ListingSession</name>
    <message numerus="yes">
        <source>Listing… %Ln entries</source>
        <translation>
            <numerusform>Listing… %Ln entry</numerusform>
            <numerusform>Listing… %Ln entries</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tavrin::SaveDialog</name>
    <message numerus="yes">
        <source>%Ln more entries are not shown.</source>
        <translation>
            <numerusform>%Ln more entry is not shown.</numerusform>
            <numerusform>%Ln more entries are not shown.</numerusform>
        </translation>
    </message>
</context>
</TS>
