/*
 * Builds a fresh settings object per call, applying the configured GPU policy and switching off
 * swipe navigation for both roles, then setting developer tools and script-opened windows by role.
 */
#include "shell/web_view_settings.h"

#include "base/config.h"

namespace vessaro::shell {

namespace {

WebKitHardwareAccelerationPolicy acceleration_policy() {
    switch (config().gpu_policy) {
        case GpuPolicy::Never:
            return WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
        case GpuPolicy::Always:
            return WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
        case GpuPolicy::OnDemand:
            break;
    }
    // Reached by OnDemand, and by a value outside the enumerators, so every path returns a policy.
    return WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND;
}

}  // namespace

GObjectPtr<WebKitSettings> make_web_view_settings(WebViewRole role) {
    // Must not be shared between views: set_user_agent and allow_element_fullscreen later change a
    // view's settings in place, which would alter every view holding the same object.
    auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
    webkit_settings_set_hardware_acceleration_policy(settings.get(), acceleration_policy());
    webkit_settings_set_enable_back_forward_navigation_gestures(settings.get(), FALSE);
    if (role == WebViewRole::Chrome) {
        // Developer tools for the chrome only while working against a development server.
        webkit_settings_set_enable_developer_extras(settings.get(),
                                                    !config().dev_server_url.empty());
        webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
    } else {
        webkit_settings_set_enable_developer_extras(settings.get(), TRUE);
        // Off until the tab asks for it (allow_element_fullscreen).
        webkit_settings_set_enable_fullscreen(settings.get(), FALSE);
        // With FALSE the engine would block window.open calls made without a user gesture, so
        // on_new_window would not hear of them.
        webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), TRUE);
    }
    return settings;
}

}  // namespace vessaro::shell
