// Lights of the standard material: three per-pixel lights of three registers each in
// gLwLightParam (position or direction with w = 1 point / 0 directional; colour times intensity;
// range start, end), each switched by its gLwLightEnable boolean.

uniform vec4 gLwLightParam[9];
uniform bool gLwLightEnable0;
uniform bool gLwLightEnable1;
uniform bool gLwLightEnable2;
uniform vec4 gLwAmbientColor;
uniform vec4 gLwSpecularParam; // specular factor, power, Fresnel factor, Fresnel bias

void addLight(int i, vec3 position, vec3 normal, vec3 toEye, inout vec3 diffuse, inout vec3 specular)
{
    vec4 where = gLwLightParam[i * 3];
    vec3 color = gLwLightParam[i * 3 + 1].rgb;
    vec2 range = gLwLightParam[i * 3 + 2].xy;
    vec3 toLight = where.xyz - position * where.w;
    float distance = length(toLight);
    vec3 l = toLight / max(distance, 1e-5);
    float fade = where.w > 0.0 ? 1.0 - clamp((distance - range.x) / max(range.y - range.x, 1e-5), 0.0, 1.0) : 1.0;
    float lambert = max(dot(normal, l), 0.0);
    diffuse += color * lambert * fade;
    vec3 h = normalize(l + toEye);
    float fresnel = gLwSpecularParam.w + gLwSpecularParam.z * pow(1.0 - max(dot(normal, toEye), 0.0), 5.0);
    specular += color * pow(max(dot(normal, h), 0.0), max(gLwSpecularParam.y, 1.0)) * fade * (lambert > 0.0 ? 1.0 : 0.0) *
                gLwSpecularParam.x * fresnel;
}

void lighting(vec3 position, vec3 normal, vec3 toEye, out vec3 diffuse, out vec3 specular)
{
    diffuse = gLwAmbientColor.rgb;
    specular = vec3(0.0);
    if (gLwLightEnable0)
        addLight(0, position, normal, toEye, diffuse, specular);
    if (gLwLightEnable1)
        addLight(1, position, normal, toEye, diffuse, specular);
    if (gLwLightEnable2)
        addLight(2, position, normal, toEye, diffuse, specular);
}
