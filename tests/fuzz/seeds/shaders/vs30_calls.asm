vs_3_0
dcl_position v0
dcl_position o0
dcl_color o1
dcl_2d s0
defi i0, 3, 0, 1, 0
setp_gt p0, v0, c0
loop aL, i0
breakp p0.w
(p0) add r0, r0, c1[aL]
endloop
call l0
texldl r1, r0, s0
mov o0, v0
mov o1, r1
ret
label l0
mad r0, r0, c2, c3
ret
