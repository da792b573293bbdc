' Reads NMEA sentences from a GPS receiver on the UART: waits for "$GPGGA,", skips the time
' field, takes the latitude digits with STR, and counts the satellites read with DEC.
DEFINE OSC 20
DEFINE HSER_BAUD 4800
DEFINE HSER_RCSTA 90h
DEFINE HSER_TXSTA 20h
DEFINE HSER_CLROERR 1

Latitude  VAR BYTE[8]
Hemi      VAR BYTE
Satellites VAR BYTE
Fix       VAR BYTE
Fixes     VAR BYTE
I         VAR BYTE
Degrees   VAR BYTE

Fixes = 0
Next1:
    HSERIN 2000, NoGps, [WAIT("$GPGGA,"), SKIP 7, STR Latitude\8, SKIP 1, Hemi, SKIP 13, DEC1 Fix, SKIP 1, DEC2 Satellites]
    Degrees = (Latitude[0] - "0") * 10 + Latitude[1] - "0"
    Fixes = Fixes + 1
    HSEROUT ["Lat ", STR Latitude\8, " ", Hemi, " deg ", DEC Degrees, " sats ", DEC Satellites, 13, 10]
    IF Fixes < 2 THEN Next1
    GOTO Done

NoGps:
    HSEROUT ["No GPS", 13, 10]
Done:
    END
