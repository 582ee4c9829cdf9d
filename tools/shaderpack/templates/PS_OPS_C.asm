ps_1_1
; The vertex colour alone.
mov r0, v0
