ps_2_0
; The interpolated vertex colour.
dcl v0
mov oC0, v0
