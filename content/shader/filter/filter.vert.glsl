#version 450
// Every filter pass's quad (filter/filter_draw.h): corners in -1..1 over the viewport, the
// texture coordinate mapped onto the part of the source textures the pass reads.

uniform vec4 gLwScreen;      // viewport width, height, 1 / width, 1 / height
uniform vec4 gLwScreenOfs;   // texture coordinate of the quad's top-left corner
uniform vec4 gLwScreenScale; // how far the quad reaches across the textures

layout(location = 0) in vec4 inPosition;
layout(location = 9) in vec2 inTex;
layout(location = 0) out vec2 vTex;  // in the source textures
layout(location = 1) out vec2 vQuad; // 0..1 across the quad, top-left first

void main()
{
    // Half a pixel up and left puts texel centres on pixel centres (as in the screen quad).
    gl_Position = vec4(inPosition.xy + vec2(-gLwScreen.z, gLwScreen.w) * inPosition.w, inPosition.zw);
    vTex = inTex * gLwScreenScale.xy + gLwScreenOfs.xy;
    vQuad = inTex;
}
