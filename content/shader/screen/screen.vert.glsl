#version 450
// The screen techniques' quad (render/screen_techniques.h): corners in -1..1, texture
// coordinates from the top-left corner.

uniform vec4 gLwScreen; // target width, height, 1 / width, 1 / height

layout(location = 0) in vec4 inPosition;
layout(location = 9) in vec2 inTex;
layout(location = 0) out vec2 vTex;

void main()
{
    // Pixel centres lie on whole coordinates here: half a pixel up and left puts texel centres
    // on pixel centres.
    gl_Position = vec4(inPosition.xy + vec2(-gLwScreen.z, gLwScreen.w) * inPosition.w, inPosition.zw);
    vTex = inTex;
}
