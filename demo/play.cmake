# The demo played through by itself, as scripted input (QM_INPUT=scripted:<file>) on the fixed
# clock: the click on Start, then the player's round of a door click, F5, a typed name and Esc
# over and over; each counts only once the game has reached its step.
# Run as: cmake -DOUTPUT=<file> -P play.cmake
set(text "3 mouse move 500 275\n8 mouse button 0 down\n12 mouse button 0 up\n")
foreach(at RANGE 300 5999 90)
  foreach(entry "0;mouse button 0 down" "4;mouse button 0 up" "30;key down F5" "32;key up F5"
                "45;text \"Ann\"" "50;key down RETURN" "52;key up RETURN" "60;key down Esc" "62;key up Esc")
    list(GET entry 0 offset)
    list(GET entry 1 event)
    math(EXPR frame "${at} + ${offset}")
    string(APPEND text "${frame} ${event}\n")
  endforeach()
endforeach()
file(WRITE "${OUTPUT}" "${text}")
