# The host of a two-app party: makes a party in Stop at 9 and hands its code to the guest
# through party_code.txt, then waits for the guest to appear in the lobby.
expect-active AcceptButton
click AcceptButton
expect-active NickNameText
type NickNameText Ann
click SaveNameButton
click Game10Button
expect-active OnlineButton
click OnlineButton
expect-active CreatePartyButton 10
click CreatePartyButton
expect-text PartyNametext "^[A-Z0-9]{6}$" 10
save-text PartyNametext party_code.txt
expect-text PlayerName ^Bob$ 60
screenshot host_lobby.png
wait 1
quit
