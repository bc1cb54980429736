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
  // The rasters the first frame needs, fetched since the script began, are in place before it.
  if (firstRasters) {
    addRunDependency("qc-rasters");
    firstRasters.then(function () { removeRunDependency("qc-rasters"); });
  }
  var folder = "/game";
  var data = folder + "/data";
  // The videos' pictures are made once, each with a colour nothing else records: kept in
  // IndexedDB beside data/ (a store of their own), or a reload would find its videos without them.
  var posts = folder + "/images/posts";
  FS.mkdirTree(data);
  FS.mount(IDBFS, {}, data);
  FS.mkdirTree(posts);
  FS.mount(IDBFS, {}, posts);
  // (syncfs reads and writes every IDBFS mount: both come back here, and both go out below.)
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
    Module.qcStartedAt = performance.now();  // what came before this, the first frame waited for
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

// The pictures' larger rasters come in a package a size (cmake/web-site.cmake): the one the
// device's pixel ratio needs is fetched as the script begins, beside the game's own package, and is
// in place before the game starts (the loading bar counts it); a larger one comes when the game
// shows its frame past what those serve. The game draws from the rasters it has
// meanwhile, and Module.qcRastersArrived tells it that more are here.
var rasters = {};  // a size: "fetching", "here" or "failed" (not asked for again)
Module.qcRastersArrived = 0;
Module.qcWantRasters = function (scale) {
  var times = rasterTimesFor(scale);
  if (times && !rasterHere(times)) fetchRasters(times, false);
};
// First what the device's pixel ratio needs (a 2x screen's 2x pictures), at most what the window
// needs: a larger window on a 1x screen starts as soon with the 1x pictures (within the first
// frame's budget of bytes) and asks for the larger ones with its first frame.
var firstTimes = rasterTimesFor(Math.min(windowScale(), window.devicePixelRatio || 1));
var firstRasters = firstTimes ? fetchRasters(firstTimes, true) : null;

// The scale the game will show its frame at in the canvas's device pixels, as SDL's driver
// sizes the canvas (its CSS size times the ratio, whole pixels).
function windowScale() {
  var canvas = Module.canvas, ratio = window.devicePixelRatio || 1;
  if (!canvas || !canvas.clientWidth || !canvas.clientHeight) return 1;
  return Math.min(Math.floor(canvas.clientWidth * ratio) / Module.qcFrame[0],
                  Math.floor(canvas.clientHeight * ratio) / Module.qcFrame[1]);
}
// The smallest raster at least as large as the frame is shown (the largest past them all), as
// the game picks its file; none at 1x and below.
function rasterTimesFor(scale) {
  var times = Module.qcRasterTimes;
  if (!(scale > 1)) return 0;
  for (var k = 0; k < times.length; ++k) if (times[k] >= scale) return times[k];
  return times[times.length - 1];
}
// A raster this large or larger is here or on its way: the game draws from it.
function rasterHere(times) {
  for (var size in rasters) if (+size >= times && rasters[size] !== "failed") return true;
  return rasters[times] === "failed";
}
// Fetches a package and its list of files and puts them in place: a promise that never fails,
// kept when that is done or given up.
function fetchRasters(times, counted) {
  var name = "quibbet-clicker-" + times + "x";
  rasters[times] = "fetching";
  if (counted) {
    // Counted from the start at its whole size: the bar never goes back when its bytes begin.
    Module.expectedDataFileDownloads = (Module.expectedDataFileDownloads || 0) + 1;
    var downloads = Module.dataFileDownloads || (Module.dataFileDownloads = {});
    downloads[name + ".data"] = { loaded: 0, total: Module.qcRasterBytes[times] || 0 };
  }
  var list = fetch(name + ".json").then(function (response) {
    if (!response.ok) throw new Error(name + ".json: " + response.status);
    return response.json();
  });
  // (The file system is there once this script has run, before any fetch can answer.)
  return Promise.all([list, fetchBytes(name + ".data", counted)]).then(function (got) {
    got[0].files.forEach(function (file) {
      var path = file.filename;
      FS.mkdirTree(path.substring(0, path.lastIndexOf("/")));
      FS.writeFile(path, got[1].subarray(file.start, file.end));
    });
    rasters[times] = "here";
    Module.qcRastersArrived++;
  }).catch(function (error) {
    rasters[times] = "failed";
    console.warn("quibbet-clicker: the pictures at " + times + "x could not be fetched (" + error + "); " +
                 "the game draws from the smaller ones");
  });
}
// A package's bytes; one fetched before the game starts counts on the loading bar with the
// game's own package, as emscripten's loader counts that (its status line, summed).
function fetchBytes(url, counted) {
  return new Promise(function (resolve, reject) {
    var xhr = new XMLHttpRequest();
    xhr.open("GET", url, true);
    xhr.responseType = "arraybuffer";
    xhr.onprogress = function (event) {
      if (!counted || !event.loaded) return;
      var downloads = Module.dataFileDownloads || (Module.dataFileDownloads = {});
      downloads[url] = { loaded: event.loaded, total: event.total || downloads[url].total };
      var loaded = 0, total = 0, count = 0;
      for (var each in downloads) { loaded += downloads[each].loaded; total += downloads[each].total; count++; }
      total = Math.ceil(total * Module.expectedDataFileDownloads / count);
      if (Module.setStatus) Module.setStatus("Downloading data... (" + loaded + "/" + total + ")");
    };
    xhr.onload = function () {
      if (xhr.status === 200 && xhr.response) resolve(new Uint8Array(xhr.response));
      else reject(new Error(url + ": " + xhr.status));
    };
    xhr.onerror = function () { reject(new Error(url + ": the network failed")); };
    xhr.send(null);
  });
}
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
