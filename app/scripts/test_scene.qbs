# Plays the test scene end to end as a person would, and checks what it shows.
#   quillbox --headless --scene 90 --script app/scripts/test_scene.qbs
# It writes greeting.txt and test_scene.png in the working directory.

expect-active TestCanvas
expect-text Title ^Quillbox$ 0
expect-text Counter "^Clicks: 0$" 0

# Buttons, through the pointer
click CountButton
click CountButton
click CountButton
expect-text Counter "^Clicks: 3$"

# Typing into a field, then a button that reads it
type NameField Ann
expect-text NameField ^Ann$
click GreetButton
expect-text Greeting "^Hello, Ann!$"

# A popup over everything, and back
expect-hidden Popup 0
click ShowPopupButton
expect-active PopupCard
expect-text PopupTitle Hello
click ClosePopupButton
expect-hidden Popup

# Keys, the stick and a drag move the player
hold right 1
expect-text PlayerPos "^x = 3\.0$"
joystick Stick -1 0 0.5
expect-text PlayerPos "^x = 1\.5$"
drag 125 495 40 495 0.5
expect-text PlayerPos "^x = [01]\."

# A tap where the toggle is turns it off; the share shows its notice
expect-active Check 0
tap 500 958
expect-hidden Check
press space
click ShareButton
wait 0.5

# A text saved to a file and typed back from it (how two processes pass a party code)
save-text Greeting greeting.txt
type-file NameField greeting.txt 2
expect-text NameField "^Hello, Ann!$"
screenshot test_scene.png
quit
