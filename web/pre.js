// Runs before the game's main(): the game's folder /game with the pictures, sounds and font
// preloaded in it, and its data/ and images/posts/ folders (the saves, the videos' pictures) on
// the page's IndexedDB (IDBFS), read back in before the game starts and written out after each
// save (Module.qcKeepData, called by the game's file writes) and when the page is hidden or left,
// after the game saved (qc_save_now).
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
  // A video's picture is drawn once, in a colour nothing else records: without it the start
  // leaves the video out.
  var posts = folder + "/images/posts";
  [data, posts].forEach(function (kept) {
    FS.mkdirTree(kept);
    FS.mount(IDBFS, {}, kept);
  });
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

// Export and import of the whole game (src/platform/transfer_web.cpp): the export is a download of
// the bytes the game hands over; Import clicks the hidden file input within the click's or key's
// turn, and the chosen file is written alone into /tmp/upload (outside data/: never kept in
// IndexedDB), at most one byte past the game's bound so that the game refuses a larger one by its
// size, and handed to the game (qc_file_chosen) as a file dropped on the window.
(function () {
  var kGameFileLimit = 64 * 1024 * 1024;  // model/game_transfer.h
  var kUploadFolder = "/tmp/upload";
  Module.qcDownload = function (name, bytes) {
    var url = URL.createObjectURL(new Blob([bytes], { type: "application/json" }));
    var link = document.createElement("a");
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  };
  function chosenName(file) {
    var name = (file.name || "").replace(/[^A-Za-z0-9._ -]/g, "_").slice(0, 100);
    return /^\.*$/.test(name) ? "game.json" : name;
  }
  function handOver(file, bytes) {
    if (FS.analyzePath(kUploadFolder).exists) {
      FS.readdir(kUploadFolder).forEach(function (name) {
        if (name !== "." && name !== "..") FS.unlink(kUploadFolder + "/" + name);
      });
    } else {
      FS.mkdirTree(kUploadFolder);
    }
    FS.writeFile(kUploadFolder + "/" + chosenName(file), new Uint8Array(bytes));
    if (Module._qc_file_chosen) Module._qc_file_chosen();
  }
  Module.qcChooseFile = function () {
    var input = document.getElementById("qc-import");
    if (!input.qcWatched) {
      input.qcWatched = true;
      input.addEventListener("change", function () {
        var file = input.files && input.files[0];
        input.value = "";
        if (!file) return;
        file.slice(0, kGameFileLimit + 1).arrayBuffer().then(function (bytes) { handOver(file, bytes); });
      });
    }
    input.click();
  };
})();
