' Blinks an LED on pin RB0 (pin 0) once a second.
LED VAR PORTB.0

loop:
    HIGH LED
    PAUSE 500
    LOW LED
    PAUSE 500
    GOTO loop
