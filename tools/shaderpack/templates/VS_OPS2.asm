vs_1_1
.creator "qm-shaderpack"
; Texture operations: two layers, each with its texture transform.
.constant mWorldViewProjection c0 float4x4
.constant vTT0 c4 float4
.constant vTT1 c5 float4
dcl_position v0
dcl_texcoord v1
m4x4 oPos, v0, c0
mad oT0.xy, v1.xy, c4.xy, c4.zw
mad oT1.xy, v1.xy, c5.xy, c5.zw
