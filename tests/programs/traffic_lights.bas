' A pedestrian crossing as a state machine: SELECT CASE on the state, timing counted in 100 ms
' steps, a request button latched between states, BRANCH for the lamp patterns.
DEFINE OSC 4

RED      VAR PORTB.0
AMBER    VAR PORTB.1
GREEN    VAR PORTB.2
WALK     VAR PORTB.4
REQUEST  VAR PORTB.5

STATE_GREEN  CON 0
STATE_AMBER  CON 1
STATE_RED    CON 2
STATE_WALK   CON 3
STATE_FLASH  CON 4

State    VAR BYTE
Timer    VAR BYTE
Wanted   VAR BIT
Cycles   VAR BYTE
Flashes  VAR BYTE

TRISB = %00100000
State = STATE_GREEN
Timer = 0
Cycles = 0
Wanted = 0

Loop:
    IF REQUEST = 0 THEN Wanted = 1
    GOSUB ShowLamps
    PAUSE 10
    Timer = Timer + 1
    SELECT CASE State
    CASE STATE_GREEN
        IF Timer >= 5 AND Wanted = 1 THEN State = STATE_AMBER : Timer = 0
        IF Timer >= 8 THEN State = STATE_AMBER : Timer = 0
    CASE STATE_AMBER
        IF Timer >= 2 THEN State = STATE_RED : Timer = 0
    CASE STATE_RED
        IF Timer >= 1 THEN State = STATE_WALK : Timer = 0 : Wanted = 0
    CASE STATE_WALK
        IF Timer >= 4 THEN State = STATE_FLASH : Timer = 0 : Flashes = 0
    CASE STATE_FLASH
        TOGGLE WALK
        Flashes = Flashes + 1
        IF Flashes >= 4 THEN
            State = STATE_GREEN
            Timer = 0
            Cycles = Cycles + 1
        ENDIF
    CASE ELSE
        State = STATE_GREEN
    END SELECT
    IF Cycles < 2 THEN Loop
Done:
    END

ShowLamps:
    BRANCH State, [LampsGreen, LampsAmber, LampsRed, LampsWalk]
    RETURN                     ' flashing: WALK toggles on its own
LampsGreen:
    HIGH GREEN : LOW AMBER : LOW RED : LOW WALK
    RETURN
LampsAmber:
    LOW GREEN : HIGH AMBER : LOW RED
    RETURN
LampsRed:
    LOW GREEN : LOW AMBER : HIGH RED
    RETURN
LampsWalk:
    HIGH WALK
    RETURN
