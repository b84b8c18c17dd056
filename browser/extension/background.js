// Hands the address of the page being viewed to Tarnlook through the native-messaging
// host, from the page's context menu or the toolbar button.

const api = globalThis.browser ?? globalThis.chrome;
const HOST = "tarnlook.tarnpane";
const MENU_ID = "tarnlook-lookup";
const TITLE = "Look up this site's owner";

// Only web pages have an owner to look up; the host refuses anything else as well.
function isWebAddress(url) {
  return typeof url === "string" && /^https?:\/\//i.test(url);
}

// Sends the address; resolves with the host's answer, {ok: true} or {ok: false, error}.
async function lookUp(url) {
  if (!isWebAddress(url)) {
    console.warn("Tarnlook looks up http and https pages only, not", url);
    return { ok: false, error: "only http and https pages can be looked up" };
  }
  try {
    const answer = await api.runtime.sendNativeMessage(HOST, { url });
    if (!answer || answer.ok !== true) {
      console.warn("Tarnlook could not look up", url, answer && answer.error);
    }
    return answer;
  } catch (error) {
    console.warn("Tarnlook cannot be reached:", error.message);
    return { ok: false, error: error.message };
  }
}

function lookUpTab(tab) {
  return lookUp(tab && tab.url);
}

api.runtime.onInstalled.addListener(() => {
  api.contextMenus.create({
    id: MENU_ID,
    title: TITLE,
    contexts: ["page"],
    documentUrlPatterns: ["http://*/*", "https://*/*"],
  });
});

api.contextMenus.onClicked.addListener((info, tab) => {
  if (info.menuItemId === MENU_ID) {
    lookUp(info.pageUrl || (tab && tab.url));
  }
});

api.action.onClicked.addListener(lookUpTab);
