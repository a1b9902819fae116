#pragma once

// The keys under which AppState keeps the device preferences in the secure key store. The keys
// of the PIN and of the database key belong to PinService and DatabaseKeyManager.
namespace preferenceKeys {

inline constexpr char theme[] = "pref_theme";
inline constexpr char biometrics[] = "pref_biometrics";
inline constexpr char lockMinimize[] = "pref_lock_minimize";
inline constexpr char lockSession[] = "pref_lock_session";
inline constexpr char idleLockMinutes[] = "pref_idle_lock_minutes";
inline constexpr char cleanReminders[] = "pref_clean_reminders";
inline constexpr char cleanDays[] = "pref_clean_days";
inline constexpr char lastBackup[] = "pref_last_backup";
inline constexpr char backupDays[] = "pref_backup_days";
inline constexpr char backupNotify[] = "pref_backup_notify";
inline constexpr char crLicense[] = "pref_cr_license";
inline constexpr char homeState[] = "pref_home_state";
inline constexpr char dismissedNotices[] = "pref_dismissed_notices";
inline constexpr char startupNoticeVersion[] = "pref_startup_notice_version";
inline constexpr char startupNoticeAckAt[] = "pref_startup_notice_ack_at";
inline constexpr char savedSeller[] = "bos_seller_v1";

} // namespace preferenceKeys
