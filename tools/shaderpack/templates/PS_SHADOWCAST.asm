ps_2_0
.creator "qm-shaderpack"
; Shadow receivers: the caster's coverage, read inside its tile, blends the shadow colour in by
; the record's strength (vTT1.x holds twice the strength).
.constant sDiffuseMap s0 sampler2D
.constant vTT0 c0 float4
.constant vTT1 c1 float4
.constant vColorAmbient c2 float4
def c3, 0, 1, 0.5, 0
dcl t0
dcl_2d s0
rcp r0.w, t0.w
mul r0.xy, t0, r0.w
max r0.xy, r0, c3.x
min r0.xy, r0, c3.y
mad r0.xy, r0, c0, c0.zwzw
texld r1, r0, s0
mul r1.a, r1.a, c1.x
mul_sat r2.a, r1.a, c3.z
mov r2.rgb, c2
mov oC0, r2
