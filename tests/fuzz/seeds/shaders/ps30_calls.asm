ps_3_0
dcl_texcoord v0.xy
dcl_2d s0
defb b0, true
setp_lt p0, v0, c0
callnz l1, b0
callnz l2, !p0.x
texldd r1, v0, s0, c1, c2
(p0.y) texkill r1
mov oC0, r0
ret
label l1
add r0, r0, c3
call l2
ret
label l2
mul r0, r0, c4
ret
