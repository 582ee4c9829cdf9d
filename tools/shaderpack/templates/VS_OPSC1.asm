vs_1_1
.creator "qm-shaderpack"
; Texture operations: a constant colour and one texture layer.
.constant mWorldViewProjection c0 float4x4
.constant vColorMain c4 float4
dcl_position v0
dcl_texcoord v2
m4x4 oPos, v0, c0
mov oD0, c4
mov oT0, v2
