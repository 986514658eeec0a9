/*
 * Describes the bridge's records as compile-time constants, which the typings generator renders as
 * TypeScript and `mismatch` checks JSON values against. A record is a pair: an array of members,
 * or of strings for a union, and a RecordSpec that points into that array, so the array comes
 * first. Records refer to one another by address through `record` and `list_of`, so a nested
 * record stands above the one that uses it. A new record also needs its entry in `kRecordTable`;
 * `undeclared_records` lists those that other tables refer to without one.
 */
#pragma once

// Every record that crosses the bridge between the shell and the chrome, member by member:
// command arguments and results, event payloads and service results. The chrome's
// records.generated.ts is written from these declarations, and tests hold the payloads the
// native side builds to them. One line per member; records appear in the generated file in
// the order of `kRecordTable`.

#include <array>
#include <string_view>

#include "protocol/types.h"

namespace vessaro::protocol::records {

using namespace types;

// clang-format off

// Commands: windows, tab drops and the tab menu.
inline constexpr FieldSpec kWindowInfoFields[] = {
    field("label", text),
    field("title", text, "The window's title, or its label when the title is blank."),
};
inline constexpr RecordSpec kWindowInfo{"WindowInfo", "A browser window other than the caller's, as `list_other_windows` lists it.", kWindowInfoFields};

// `number` accepts any JSON number, so fractional and negative coordinates pass the check.
inline constexpr FieldSpec kCursorScreenFields[] = {
    field("x", number),
    field("y", number),
};
inline constexpr RecordSpec kCursorScreen{"CursorScreen", "The pointer on screen in logical pixels, as the chrome saw it when a drag ended.", kCursorScreenFields};

inline constexpr FieldSpec kTabDropTargetFields[] = {
    field("targetLabel", text),
    field("isTabStrip", flag, "Whether it landed in that window's tab-strip band."),
};
inline constexpr RecordSpec kTabDropTarget{"TabDropTarget", "The window a dragged-out tab was dropped on.", kTabDropTargetFields};

// `id` and `label` are required even for a separator: {"separator": true} alone is refused with
// "CtxMenuItem.id: missing".
inline constexpr FieldSpec kCtxMenuItemFields[] = {
    field("id", text),
    field("label", text),
    optional_field("separator", flag),
    optional_field("checked", flag),
};
inline constexpr RecordSpec kCtxMenuItem{"CtxMenuItem", "One entry of a native context menu; a separator ignores `id` and `label`.", kCtxMenuItemFields};

// Events about tabs.
inline constexpr FieldSpec kAdoptTabSeedFields[] = {
    field("url", text),
    optional_field("title", text),
};
inline constexpr RecordSpec kAdoptTabSeed{"AdoptTabSeed", "What \"tab://adopt\" carries: the page a moved tab shows.", kAdoptTabSeedFields};

// Matched exactly, capitals included, and rendered in this order: 'loading' | 'ready' | 'error'. A
// phase the shell starts to send has to be added here first, or the check refuses it.
inline constexpr std::string_view kLifecyclePhases[] = {"loading", "ready", "error"};
// The empty braces stand for `fields`, so that the strings land in `literals`; a non-empty
// `literals` is what makes `is_union` true.
inline constexpr RecordSpec kLifecyclePhase{"LifecyclePhase", "Where a tab's page load stands.", {}, kLifecyclePhases};

// Optional is not nullable: a payload with "url": null is refused with "LifecyclePayload.url:
// expected a string, got null". The check does not tie `error` to the "error" phase either, so the
// two have to be kept in step by the sender.
inline constexpr FieldSpec kLifecyclePayloadFields[] = {
    field("tabId", text),
    field("phase", record(kLifecyclePhase)),
    optional_field("url", text),
    optional_field("title", text),
    optional_field("favicon", text),
    optional_field("error", text),
};
inline constexpr RecordSpec kLifecyclePayload{"LifecyclePayload", "What \"tab://lifecycle\" carries; absent members are omitted.", kLifecyclePayloadFields};

// The check tests that `data` is a string and nothing more, so the format and size limits are the
// sender's to keep. A page without an icon sends the empty string; leaving the member out is
// refused.
inline constexpr FieldSpec kTabIconPayloadFields[] = {
    field("tabId", text),
    field("data", text, "The page's icon as the tab's engine loaded it: a data:image/png;base64 URL of at most 64 by 64 pixels and 32 KiB of PNG, or empty when the page shows none."),
};
inline constexpr RecordSpec kTabIconPayload{"TabIconPayload", "What \"tab://icon\" carries: the icon a tab's page shows now.", kTabIconPayloadFields};

inline constexpr FieldSpec kTabUrlPayloadFields[] = {
    field("tabId", text),
    field("url", text, "The address of the tab's committed document as it stands now (after redirects and same-document navigations), cut to at most 8192 characters."),
    field("canGoBack", flag, "Whether the tab's history has an entry before the current one."),
    field("canGoForward", flag, "Whether it has one after it."),
};
// Declared beside the other tab events but placed last in `kRecordTable`, so its interface closes
// the generated file.
inline constexpr RecordSpec kTabUrlPayload{"TabUrlPayload", "What \"tab://url\" carries: where a tab's page is now and where its history can go.", kTabUrlPayloadFields};

// Times travel as plain strings, and the check does not look at their format.
inline constexpr FieldSpec kAgendaItemFields[] = {
    field("title", text),
    field("startsAt", text),
    optional_field("endsAt", text),
    optional_field("location", text),
    optional_field("allDay", flag),
};
// Used inside `kBrowserIdentity`, yet it needs its own table entry, because the generated
// `AgendaItem[]` refers to an interface of that name.
inline constexpr RecordSpec kAgendaItem{"AgendaItem", "One entry of the agenda a signed-in identity shows.", kAgendaItemFields};

// Two kinds of "no value" meet here. `name`, `avatarUrl`, `mood` and `mode` must be present and
// may be null, while the optional members must be left out and may not be null. The smallest valid
// payload therefore has five members: {"signedIn": false} alone fails with "BrowserIdentity.name:
// missing".
inline constexpr FieldSpec kBrowserIdentityFields[] = {
    field("signedIn", flag),
    field("name", text_or_null),
    field("avatarUrl", text_or_null),
    field("mood", text_or_null),
    field("mode", text_or_null),
    optional_field("email", text),
    optional_field("phone", text),
    optional_field("addressLine1", text),
    optional_field("addressLine2", text),
    optional_field("city", text),
    optional_field("region", text),
    optional_field("postalCode", text),
    optional_field("country", text),
    optional_field("organization", text),
    optional_field("agenda", list_of(kAgendaItem), "Absent (not empty) when the page gave none: a signed-in identity then keeps the last one."),
    optional_field("sessionToken", text),
};
// A bad agenda entry is reported by its index, counted from zero: a second entry without a title
// gives "BrowserIdentity.agenda[1].title: missing".
inline constexpr RecordSpec kBrowserIdentity{"BrowserIdentity", "The identity the service's pages hand to the browser (\"vessaro://identity\").", kBrowserIdentityFields};

inline constexpr FieldSpec kFindResultFields[] = {
    field("tabId", text),
    field("found", flag),
};
inline constexpr RecordSpec kFindResult{"FindResult", "What \"tab://find-result\" carries: whether a find step in the tab found a match.", kFindResultFields};

inline constexpr FieldSpec kPageClickPayloadFields[] = {
    field("tabId", text),
};
inline constexpr RecordSpec kPageClickPayload{"PageClickPayload", "What \"tab://page-click\" carries: the tab whose page was clicked.", kPageClickPayloadFields};

// Overlay panels.
inline constexpr FieldSpec kToolClosedFields[] = {
    field("tool", text),
};
inline constexpr RecordSpec kToolClosed{"ToolClosed", "What \"tool://closed\" carries: the tool whose panel closed.", kToolClosedFields};

// Shell services.
inline constexpr FieldSpec kAppInfoFields[] = {
    field("name", text),
    field("version", text),
    field("identifier", text),
};
// The service that returns this record is also called `kAppInfo`, in namespace `services`, so
// services.h has to write `records::kAppInfo` for this one.
inline constexpr RecordSpec kAppInfo{"AppInfo", "The application's display name, version and identifier (`app.info`).", kAppInfoFields};

inline constexpr FieldSpec kUpdateInfoFields[] = {
    field("version", text),
    // Null when the manifest gives none.
    field("date", text_or_null),
    field("body", text_or_null),
};
// `updater.check` declares its result as this record or null, so "no update" is a null result and
// not a record with blank members.
inline constexpr RecordSpec kUpdateInfo{"UpdateInfo", "An available update, as `updater.check` reports it.", kUpdateInfoFields};

// Downloads.
inline constexpr std::string_view kDownloadPhases[] = {"started", "saved", "unscanned", "blocked", "error"};
inline constexpr RecordSpec kDownloadPhase{"DownloadPhase", "Where a download stands.", {}, kDownloadPhases};

// The members cannot be tied to a phase here: a "started" step with a `path` would pass the check,
// as would a `riskScore` of 250. Code that builds the payload has to keep both rules.
inline constexpr FieldSpec kDownloadPayloadFields[] = {
    field("tabId", text),
    field("id", text),
    field("phase", record(kDownloadPhase)),
    field("filename", text),
    optional_field("path", text, "Where the file was saved in Downloads (\"saved\" and \"unscanned\" only)."),
    optional_field("reason", text),
    optional_field("riskScore", number, "How risky the content of a file blocked for it is, from 0 to 100."),
};
inline constexpr RecordSpec kDownloadPayload{"DownloadPayload", "What \"tab://download\" carries: one step of a tab's download.", kDownloadPayloadFields};

// Autofill, passwords and cards.
inline constexpr FieldSpec kDetectedFieldOutFields[] = {
    field("fieldId", text),
    field("inputType", text),
    field("name", text),
    field("autocomplete", text),
    field("label", text),
    field("placeholder", text),
};
// All six members are required strings, so an attribute the page's field lacks still has to be
// sent as a string, not left out or sent as null.
inline constexpr RecordSpec kDetectedFieldOut{"DetectedFieldOut", "One form field the detection found in a page.", kDetectedFieldOutFields};

// `detectedAt` in milliseconds is about 1.7 trillion, too large for a 32-bit integer but exact in
// a JavaScript number. An empty `fields` list passes the check.
inline constexpr FieldSpec kFieldReportPayloadFields[] = {
    field("tabId", text),
    field("origin", text),
    field("url", text),
    field("fields", list_of(kDetectedFieldOut)),
    field("detectedAt", number, "Milliseconds since the Unix epoch."),
};
inline constexpr RecordSpec kFieldReportPayload{"FieldReportPayload", "What \"tab://autofill-detect\" carries: the fillable fields of a tab's page.", kFieldReportPayloadFields};

inline constexpr FieldSpec kPwFillRequestFields[] = {
    field("tabId", text),
};
inline constexpr RecordSpec kPwFillRequest{"PwFillRequest", "What \"tab://pwfill-request\" carries: the tab whose page asked for a saved login.", kPwFillRequestFields};

// There is no member for the password, and undeclared members are refused, so adding one to the
// payload would fail the check with a message that it "is not declared in PwSaved".
inline constexpr FieldSpec kPwSavedFields[] = {
    field("origin", text),
    field("username", text),
    field("updated", flag, "Whether an existing login was overwritten."),
};
inline constexpr RecordSpec kPwSaved{"PwSaved", "What \"tab://pw-saved\" carries: the login that was saved.", kPwSavedFields};

// The same shape as `kPwFillRequestFields` but a separate record, so a member added to one leaves
// the other's interface unchanged.
inline constexpr FieldSpec kCardFillRequestFields[] = {
    field("tabId", text),
};
inline constexpr RecordSpec kCardFillRequest{"CardFillRequest", "What \"tab://cardfill-request\" carries: the tab whose page asked for a saved card.", kCardFillRequestFields};

// clang-format on

// Every declared record, in the order of the generated file.
inline constexpr std::array kRecordTable = {
    &kWindowInfo,      &kCursorScreen,     &kTabDropTarget,      &kCtxMenuItem,
    &kAdoptTabSeed,    &kLifecyclePhase,   &kLifecyclePayload,   &kTabIconPayload,
    &kAgendaItem,      &kBrowserIdentity,  &kFindResult,         &kPageClickPayload,
    &kToolClosed,      &kAppInfo,          &kUpdateInfo,         &kDownloadPhase,
    &kDownloadPayload, &kDetectedFieldOut, &kFieldReportPayload, &kPwFillRequest,
    &kPwSaved,         &kCardFillRequest,  &kTabUrlPayload,
};

}  // namespace vessaro::protocol::records
