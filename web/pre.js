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
  // The canvas holds the device's pixels (src/platform/window_pixels_web.cpp draws at them). SDL's
  // driver sizes it anew on a window resize, which a zoom brings; a move to a screen of another
  // pixel ratio need not bring one (nor need a "change" of a resolution query come everywhere), so
  // the ratio is looked at every animation frame and a change is sent as a resize.
  var ratio = window.devicePixelRatio;
  (function watchRatio() {
    if (window.devicePixelRatio !== ratio) {
      ratio = window.devicePixelRatio;
      window.dispatchEvent(new Event("resize"));
    }
    requestAnimationFrame(watchRatio);
  })();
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
