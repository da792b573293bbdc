' A long menu-driven help system on the UART: each page is its own subroutine with its text and
' a small computation, so the program spans several code pages on the 14-bit parts.
DEFINE OSC 4
DEFINE HSER_BAUD 9600

Page     VAR BYTE
Pages    VAR BYTE
Reading  VAR WORD
Scaled   VAR WORD
Checks   VAR WORD

Checks = 0
FOR Page = 0 TO 23
    GOSUB ShowPage
NEXT Page
Done:
    END

ShowPage:
    Reading = Page * 37 + 11
    BRANCHL Page, [P0, P1, P2, P3, P4, P5, P6, P7, P8, P9, P10, P11, P12, P13, P14, P15, P16, P17, P18, P19, P20, P21, P22, P23]
    RETURN
P0:
    HSEROUT ["Page 1 of 24: Power", 13, 10]
    HSEROUT ["  Use the arrow keys to change the Power settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 300
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
P1:
    HSEROUT ["Page 2 of 24: Inputs", 13, 10]
    HSEROUT ["  Use the arrow keys to change the Inputs settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 307
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
P2:
    HSEROUT ["Page 3 of 24: Outputs", 13, 10]
    HSEROUT ["  Use the arrow keys to change the Outputs settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 314
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
P3:
    HSEROUT ["Page 4 of 24: Timers", 13, 10]
    HSEROUT ["  Use the arrow keys to change the Timers settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 321
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
P4:
    HSEROUT ["Page 5 of 24: Serial", 13, 10]
    HSEROUT ["  Use the arrow keys to change the Serial settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 328
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
P5:
    HSEROUT ["Page 6 of 24: Display", 13, 10]
    HSEROUT ["  Use the arrow keys to change the Display settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 335
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
P6:
    HSEROUT ["Page 7 of 24: Keypad", 13, 10]
    HSEROUT ["  Use the arrow keys to change the Keypad settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 342
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
P7:
    HSEROUT ["Page 8 of 24: Alarms", 13, 10]
    HSEROUT ["  Use the arrow keys to change the Alarms settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 349
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
P8:
    HSEROUT ["Page 9 of 24: Logging", 13, 10]
    HSEROUT ["  Use the arrow keys to change the Logging settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 356
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
P9:
    HSEROUT ["Page 10 of 24: Clock", 13, 10]
    HSEROUT ["  Use the arrow keys to change the Clock settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 363
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
P10:
    HSEROUT ["Page 11 of 24: Sensors", 13, 10]
    HSEROUT ["  Use the arrow keys to change the Sensors settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 370
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
P11:
    HSEROUT ["Page 12 of 24: Relays", 13, 10]
    HSEROUT ["  Use the arrow keys to change the Relays settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 377
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
P12:
    HSEROUT ["Page 13 of 24: Motors", 13, 10]
    HSEROUT ["  Use the arrow keys to change the Motors settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 384
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
P13:
    HSEROUT ["Page 14 of 24: Battery", 13, 10]
    HSEROUT ["  Use the arrow keys to change the Battery settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 391
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
P14:
    HSEROUT ["Page 15 of 24: Network", 13, 10]
    HSEROUT ["  Use the arrow keys to change the Network settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 398
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
P15:
    HSEROUT ["Page 16 of 24: Settings", 13, 10]
    HSEROUT ["  Use the arrow keys to change the Settings settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 405
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
P16:
    HSEROUT ["Page 17 of 24: Calibration", 13, 10]
    HSEROUT ["  Use the arrow keys to change the Calibration settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 412
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
P17:
    HSEROUT ["Page 18 of 24: Service", 13, 10]
    HSEROUT ["  Use the arrow keys to change the Service settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 419
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
P18:
    HSEROUT ["Page 19 of 24: Errors", 13, 10]
    HSEROUT ["  Use the arrow keys to change the Errors settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 426
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
P19:
    HSEROUT ["Page 20 of 24: History", 13, 10]
    HSEROUT ["  Use the arrow keys to change the History settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 433
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
P20:
    HSEROUT ["Page 21 of 24: Language", 13, 10]
    HSEROUT ["  Use the arrow keys to change the Language settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 440
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
P21:
    HSEROUT ["Page 22 of 24: Backlight", 13, 10]
    HSEROUT ["  Use the arrow keys to change the Backlight settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 447
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
P22:
    HSEROUT ["Page 23 of 24: Buzzer", 13, 10]
    HSEROUT ["  Use the arrow keys to change the Buzzer settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 454
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
P23:
    HSEROUT ["Page 24 of 24: About", 13, 10]
    HSEROUT ["  Use the arrow keys to change the About settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 461
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
