ps_2_0
.creator "qm-shaderpack"
; Rain map heights: thousandths as three base-255 digits, red the highest, alpha 1.
def c0, 0.0000153787005, 0.00392156863, 255, 65025
def c1, 0, 0, 0, 1
dcl t0
mul r0.x, t0.x, c0.x
frc r0.y, r0.x
add r0.x, r0.x, -r0.y
mad r1.x, r0.x, -c0.w, t0.x
mul r0.z, r1.x, c0.y
frc r0.w, r0.z
add r0.z, r0.z, -r0.w
mad r1.y, r0.z, -c0.z, r1.x
mul r2.x, r0.x, c0.y
mul r2.y, r0.z, c0.y
mul r2.z, r1.y, c0.y
mov r2.w, c1.w
mov oC0, r2
