// Runs inside the module before main: the C: and user folders live under
// /persist, kept in IndexedDB, so the setup's choices survive a reload.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir("/persist");
  FS.mount(IDBFS, {}, "/persist");
  addRunDependency("lumenf-storage");
  FS.syncfs(true, function (error) {
    if (error) err("lumenf: the browser's storage cannot be read (" + error + "); C: starts empty");
    ["/persist/c", "/persist/user"].forEach(function (dir) {
      try { FS.mkdir(dir); } catch (e) { /* already there */ }
    });
    removeRunDependency("lumenf-storage");
  });
});

// Writes the folders back. One write at a time; a request during a write
// runs once it is done, so the last state always reaches the storage.
(function () {
  var busy = false, again = false;
  Module.lumenfSync = function (done) {
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (error) {
      busy = false;
      if (error) err("lumenf: the browser's storage cannot be written (" + error + ")");
      if (again) { again = false; Module.lumenfSync(done); } else if (done) done();
    });
  };
})();
