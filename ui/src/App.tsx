export default function App() {
  return <div className="relative h-screen bg-background text-foreground">Brumo</div>;
}
