# GpsimProcessors.cmake: writes OUT with gpsim's "processor list", for the tests that run every
# part gpsim simulates. Run by the build: cmake -DGPSIM=path -DOUT=file -P GpsimProcessors.cmake
file(WRITE ${OUT}.in "processor list\nquit\n")
execute_process(COMMAND ${GPSIM} -i INPUT_FILE ${OUT}.in OUTPUT_FILE ${OUT}.tmp ERROR_QUIET TIMEOUT 60)
file(REMOVE ${OUT}.in)
file(RENAME ${OUT}.tmp ${OUT})
