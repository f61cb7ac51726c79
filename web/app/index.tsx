export default function IndexScreen() {
  return null;
}
