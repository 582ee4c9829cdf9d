vs_1_1
.creator "qm-shaderpack"
; Texture operations: position and a constant colour.
.constant mWorldViewProjection c0 float4x4
.constant vColorMain c4 float4
dcl_position v0
m4x4 oPos, v0, c0
mov oD0, c4
