declare module "virtual:lucide-masks.css";
