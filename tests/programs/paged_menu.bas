' A menu-driven help system on the UART, six pages: each page is its own subroutine with its
' text and a small computation; on the parts with more than one code page it spans two or three.
DEFINE OSC 4
DEFINE HSER_BAUD 9600

Page     VAR BYTE
Pages    VAR BYTE
Reading  VAR WORD
Scaled   VAR WORD
Checks   VAR WORD

Checks = 0
FOR Page = 0 TO 5
    GOSUB ShowPage
NEXT Page
Done:
    END

ShowPage:
    Reading = Page * 37 + 11
    BRANCHL Page, [P0, P1, P2, P3, P4, P5]
    RETURN
P0:
    HSEROUT ["Page 1 of 6: Power", 13, 10]
    HSEROUT ["  Use the arrow keys to change the Power settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 300
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
P1:
    HSEROUT ["Page 2 of 6: Inputs", 13, 10]
    HSEROUT ["  Use the arrow keys to change the Inputs settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 307
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
P2:
    HSEROUT ["Page 3 of 6: Outputs", 13, 10]
    HSEROUT ["  Use the arrow keys to change the Outputs settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 314
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
P3:
    HSEROUT ["Page 4 of 6: Timers", 13, 10]
    HSEROUT ["  Use the arrow keys to change the Timers settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 321
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
P4:
    HSEROUT ["Page 5 of 6: Serial", 13, 10]
    HSEROUT ["  Use the arrow keys to change the Serial settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 328
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
P5:
    HSEROUT ["Page 6 of 6: Display", 13, 10]
    HSEROUT ["  Use the arrow keys to change the Display settings.", 13, 10]
    HSEROUT ["  Press ENTER to store, ESC to leave this page.", 13, 10]
    Scaled = Reading */ 335
    HSEROUT ["  Value: ", DEC Reading, " scaled ", DEC Scaled, 13, 10]
    Checks = Checks + Scaled.LOWBYTE
    RETURN
