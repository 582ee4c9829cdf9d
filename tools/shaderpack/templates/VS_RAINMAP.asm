vs_2_0
.creator "qm-shaderpack"
; Rain map heights: the scene from above; oT0 carries the height above the base (vTT0.y)
; in thousandths of a unit.
.constant mWorldViewProjection c0 float4x4
.constant mWorld c4 float4x4
.constant vTT0 c8 float4
def c9, 1000, 0, 0, 1
dcl_position v0
m4x4 oPos, v0, c0
m4x4 r0, v0, c4
add r0.y, r0.y, -c8.y
mul r1, r0.y, c9.x
mov oT0, r1
