import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import App from "./App";
import { showFatalErrorScreen } from "./components/FatalErrorScreen";
import { installErrorHandlers } from "./lib/errorReport";
// The icon masks come first so that utility classes can recolour them.
import "virtual:lucide-masks.css";
import "./index.css";

console.log("Brumo: Application starting...");
installErrorHandlers();
try {
  const root = document.getElementById("root");
  if (!root) throw new Error("Root element not found");
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
} catch (error) {
  console.error("Brumo: Fatal crash during initialization", error);
  showFatalErrorScreen(error);
}
