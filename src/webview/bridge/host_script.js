// The host's page script, run before any script of the page: the bridge object
// window.__BRUMO__, the dialog plug-in's alert and confirm, and the opener plug-in's link
// handler. Every backend uses this one source; it is a function expression that the backend
// calls with its configuration:
//   transport  "webkit" (a script message handler with reply) or "http" (fetch with a token)
//   handler    the message handler's name (webkit)
//   endpoint, token   the bridge URL and the per-run token (http)
//   windowLabel, webviewLabel, plugins (names of the registered plug-ins)
(function (config) {
  "use strict";
  if (Object.prototype.hasOwnProperty.call(window, "__BRUMO__")) {
    return;
  }

  // Hands one message text to the host; resolves with the host's reply text.
  var post;
  if (config.transport === "webkit") {
    var handler = window.webkit.messageHandlers[config.handler];
    post = function (text) {
      return handler.postMessage(text);
    };
  } else {
    var nativeFetch = window.fetch.bind(window);
    post = function (text) {
      return nativeFetch(config.endpoint, {
        method: "POST",
        headers: { "Content-Type": "application/json", "X-Brumo-Token": config.token },
        body: text,
        credentials: "omit",
        cache: "no-store",
      }).then(function (response) {
        return response.text().then(function (body) {
          if (!response.ok) {
            throw new Error("host bridge: " + response.status + " " + body);
          }
          return body;
        });
      });
    };
  }

  // Resolves with the command's JSON result, rejects with its error value (a plain text for
  // the own commands and for refusals).
  function invoke(cmd, args) {
    var text;
    try {
      text = JSON.stringify({ cmd: String(cmd), args: args === undefined ? {} : args });
    } catch (error) {
      return Promise.reject(error);
    }
    return Promise.resolve()
      .then(function () {
        return post(text);
      })
      .then(function (reply) {
        var answer = JSON.parse(reply);
        if (answer.ok) {
          return answer.value;
        }
        throw answer.value;
      });
  }

  Object.defineProperty(window, "__BRUMO__", {
    value: Object.freeze({ invoke: invoke, windowLabel: config.windowLabel }),
    writable: false,
    enumerable: false,
    configurable: false,
  });

  var plugins = config.plugins || [];

  if (plugins.indexOf("dialog") >= 0) {
    var reportFailedBox = function (error) {
      // Only the console: a failed box must not reach the page's rejection handler, which
      // would alert again and fail again.
      try {
        console.error("Brumo: the message box could not be shown:", error);
      } catch (ignored) {
        // nothing left to report to
      }
    };
    window.alert = function (message) {
      invoke("plugin:dialog|message", { message: message === undefined ? "" : String(message) })
        .catch(reportFailedBox);
    };
    window.confirm = function (message) {
      return invoke("plugin:dialog|confirm", {
        message: message === undefined ? "" : String(message),
      });
    };
  }

  if (plugins.indexOf("opener") >= 0) {
    var schemes = ["http:", "https:", "mailto:", "tel:"];
    // Bubbling on the window: runs after the page's own handlers, so one that already
    // handled the click (defaultPrevented) wins.
    window.addEventListener("click", function (event) {
      if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) {
        return;
      }
      var target = event.target;
      if (target && target.nodeType !== 1) {
        target = target.parentElement;
      }
      var link = target && target.closest ? target.closest("a[href]") : null;
      if (!link) {
        return;
      }
      if (!(link.target === "_blank" || event.ctrlKey || event.shiftKey)) {
        return;
      }
      var url;
      try {
        url = new URL(link.href, window.location.href);
      } catch (invalid) {
        return;
      }
      if (schemes.indexOf(url.protocol) < 0) {
        return;
      }
      event.preventDefault();
      invoke("plugin:opener|open_url", { url: url.href }).catch(function (error) {
        console.error("Brumo: the link could not be opened:", error);
      });
    });
  }
})
