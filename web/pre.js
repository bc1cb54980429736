// Runs before the game's main(): the game's folder /game with the pictures, sounds and font
// preloaded in it, and its data/ folder on the page's IndexedDB (IDBFS), read back in before the
// game starts and written out after each save (Module.qcKeepData, called by the game's file
// writes) and when the page is hidden or left, after the game saved (qc_save_now).
var Module = typeof Module !== "undefined" ? Module : {};
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  // One tab of the site plays at a time, as one copy of the desktop game holds its folder: the
  // lock is held as long as this page lives, and a second tab says so and starts nothing.
  if (navigator.locks) {
    addRunDependency("qc-lock");
    navigator.locks.request("quibbet-clicker-game", { ifAvailable: true }, function (lock) {
      if (!lock) {
        if (Module.qcFail) Module.qcFail(Module.qcOtherTab);
        return undefined;
      }
      removeRunDependency("qc-lock");
      return new Promise(function () {});
    });
  }
  // SDL's browser framebuffer is the window's size in CSS pixels, whatever the canvas holds: on a
  // 2x screen a high-DPI canvas would show the frame in its top-left quarter. Until the page draws
  // at the device's pixels, the game draws at CSS pixels and the browser scales them.
  ENV.SDL_VIDEO_HIGHDPI_DISABLED = "1";
  var folder = "/game";
  var data = folder + "/data";
  FS.mkdirTree(data);
  FS.mount(IDBFS, {}, data);
  addRunDependency("qc-data");
  FS.syncfs(true, function (error) {
    if (error) {
      if (Module.qcFail) Module.qcFail("Your saves could not be read from this browser's storage (" + error + ").");
      return;
    }
    removeRunDependency("qc-data");
  });
  // Once the preloaded files are in place too: a new player's data files, each only while it is
  // missing (as the desktop's launcher does), and the game's folder as the working directory.
  function seedMissing(from, to) {
    FS.readdir(from).forEach(function (name) {
      if (name === "." || name === "..") return;
      var source = from + "/" + name, target = to + "/" + name;
      if (FS.isDir(FS.stat(source).mode)) {
        if (!FS.analyzePath(target).exists) FS.mkdir(target);
        seedMissing(source, target);
      } else if (!FS.analyzePath(target).exists) {
        FS.writeFile(target, FS.readFile(source));
      }
    });
  }
  addOnPreMain(function () {
    seedMissing(folder + "/seed/data", data);
    // The folder of the videos' pictures, which the launcher makes on the desktop.
    FS.mkdirTree(folder + "/images/posts");
    FS.chdir(folder);
  });

  // Module.qcDataKept counts the copies finished: what a test waits for.
  var busy = false, again = false;
  Module.qcDataKept = 0;
  Module.qcKeepData = function () {
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (error) {
      busy = false;
      Module.qcDataKept++;
      if (error) console.warn("quibbet-clicker: keeping the saves in this browser failed: " + error);
      if (again) { again = false; Module.qcKeepData(); }
    });
  };
  // A page hidden or left may never come back: the game saves first (as it does every minute),
  // then its folder is copied.
  function saveAndKeep() {
    if (Module._qc_save_now && runtimeInitialized) Module._qc_save_now();
    Module.qcKeepData();
  }
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden") saveAndKeep();
  });
  window.addEventListener("pagehide", saveAndKeep);
});
