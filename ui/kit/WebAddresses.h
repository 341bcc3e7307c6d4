#pragma once

// The maker's web pages that the plug-ins open. The short forms (no scheme, no
// trailing slash) are what users see in tooltips and link texts.
namespace WebAddresses
{
    inline constexpr const char* pluginsPage      = "https://talvano.example/plugins/";
    inline constexpr const char* pluginsPageShort = "talvano.example/plugins";
    inline constexpr const char* lumtaroPage      = "https://talvano.example/lumtaro/";
    inline constexpr const char* lumtaroPageShort = "talvano.example/lumtaro";
    inline constexpr const char* nerrinPage       = "https://talvano.example/nerrin/";
    inline constexpr const char* nerrinPageShort  = "talvano.example/nerrin";
}
