// Loaded into the emulator's process: it ends when the stand-in that started it is gone, even
// when the stand-in could not stop it (killed outright).
const parent = process.ppid;
setInterval(() => {
  if (process.ppid !== parent) {
    process.exit(0);
  }
}, 500).unref();
